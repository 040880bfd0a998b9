// The message boxes.
#include "Glavin/msgbox.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QTimer>

#include "Glavin/languagehelper.h"
#include "Glavin/uipushbutton.h"
#include "zintor/zintor.h"

namespace {

// Shows a message as a plain note, with a Cancel button, or with OK and Cancel. SetMessageBoxType
// applies the layout, sets the texts, creates the buttons and starts an optional close timer,
// while ResetMessageBoxType turns an existing box into another kind and reuses its buttons.
// Buttons, timer and loss of activation all end in done, which blocks re-entry. The voice mail box
// shares the layout and button members but labels its accepting button Connect.
const char kNoteImage[] = "/phone/resource/theme/default/image/msgbox/msgbox1.png";
const char kButtonsImage[] = "/phone/resource/theme/default/image/msgbox/msgbox4.png";
const char kButtonImage[] = "/phone/resource/theme/default/image/button/btn_note.png";
const char kButtonPressImage[] = "/phone/resource/theme/default/image/button/btn_note_press.png";
const QRect kNoteRect(160, 165, 480, 150);
const QRect kButtonsRect(160, 140, 480, 200);
// Button places are relative to the box. They end at y 195, which fits the 200 high button layout
// but not the 150 high note. Cancel ends at x 472, leaving the same 8 pixel margin as OK has on
// the left.
const QRect kOkRect(8, 155, 110, 40);
const QRect kCancelRect(362, 155, 110, 40);

}  // namespace

struct CDlgMessageBox::Form {
  QLabel* labTitle = nullptr;
  QLabel* labText = nullptr;
};

CDlgMessageBox::CDlgMessageBox(QWidget* parent) : CModalDialogBase(parent) {
  ui = new Form;
  resize(480, 150);
  ui->labTitle = new QLabel(this);
  ui->labTitle->setObjectName(QStringLiteral("labTitle"));
  ui->labTitle->setGeometry(QRect(15, 0, 170, 50));
  ui->labText = new QLabel(this);
  ui->labText->setObjectName(QStringLiteral("labText"));
  ui->labText->setGeometry(QRect(0, 50, 480, 100));
  ui->labText->setAlignment(Qt::AlignCenter);
  ui->labText->setWordWrap(true);
  setWindowTitle(QCoreApplication::translate("CDlgMessageBox", "CDlgMessageBox"));
  QMetaObject::connectSlotsByName(this);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);
  setFocusPolicy(Qt::NoFocus);
  setObjectName(QStringLiteral("CDlgMessageBox"));
}

CDlgMessageBox::~CDlgMessageBox() {
  // Frees the struct only; the labels are children of the box and go with it.
  delete ui;
  ui = nullptr;
}

QLabel* CDlgMessageBox::TitleLabel() const { return ui->labTitle; }
QLabel* CDlgMessageBox::TextLabel() const { return ui->labText; }

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature stays as it is
void CDlgMessageBox::SetMessageBoxType(QString strTitle, QString strText, MSGBOX_TYPE eType, QWidget* pWidget,
                                       int nTimeout) {
  // Kept because event() looks at the kind when Return is pressed.
  m_eMsgBoxType = eType;
  switch (eType) {
    case MSGBOX_NOTE:
      SetdlgMessageBoxNote(strTitle, strText, pWidget, nTimeout);
      break;
    case MSGBOX_CANCEL:
      SetdlgMessageBoxCancel(strTitle, strText, pWidget, nTimeout);
      break;
    case MSGBOX_OK_CANCEL:
      SetdlgMessageBoxOkCancel(strTitle, strText, pWidget, nTimeout);
      break;
    default:
      break;
  }
}

void CDlgMessageBox::ApplyLayout(Layout layout) {
  // A dialog is a window, so the rectangle is a place on the screen and also overrides the size
  // set in the constructor.
  setGeometry(layout == Layout::Note ? kNoteRect : kButtonsRect);
  QPixmap* picture = GetThemeManager()->GetPixmap(layout == Layout::Note ? kNoteImage : kButtonsImage);
  QPalette pal = palette();
  const QBrush brush = picture != nullptr ? QBrush(*picture) : QBrush();
  // The three groups get the same brush, so the background does not change when the window becomes
  // inactive or disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setBrush(group, QPalette::Window, brush);
  setPalette(pal);
  // An image without transparency (or none) has no mask: the box stays whole.
  const QBitmap mask = picture != nullptr ? picture->mask() : QBitmap();
  // Clearing matters when a box changes kind: the mask of the earlier picture would otherwise go
  // on cutting its shape.
  if (mask.isNull())
    clearMask();
  else
    setMask(mask);
}

// The texts are shown as passed, so the caller translates them first; SetShowText does its own
// translation.
void CDlgMessageBox::SetTexts(const QString& strTitle, const QString& strText) {
  ui->labTitle->setText(strTitle);
  ui->labText->setText(strText);
  setTitleColour(ui->labTitle);
  setTitleColour(ui->labText);
  setTextFormat(ui->labTitle, ui->labText);
}

// The ok flag chooses place, object name and slot, while label gives only the text. That is how a
// button reading Connect can still accept the box.
qUIPushButton* CDlgMessageBox::CreateButton(bool ok, const char* label) {
  qUIPushButton* button = CreateUIPushButton(
      ok ? kOkRect : kCancelRect, ok ? QStringLiteral("btnOk") : QStringLiteral("btnCancel"), this);
  button->setText(GetLanguageHelper()->TranslateText(label));
  QPalette pal;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setBrush(group, button->foregroundRole(), QBrush(Qt::white, Qt::SolidPattern));
  button->setPalette(pal);
  button->m_strNormalImage = QString::fromUtf8(kButtonImage);
  button->m_strPressedImage = QString::fromUtf8(kButtonPressImage);
  button->m_strDisabledImage = QString::fromUtf8(kButtonPressImage);
  connect(button, SIGNAL(clicked()), this, ok ? SLOT(OnBtnOkClick()) : SLOT(OnBtnCancelClick()));
  return button;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature stays as it is
void CDlgMessageBox::SetdlgMessageBoxNote(QString strTitle, QString strText, QWidget*, int nTimeout) {
  ApplyLayout(Layout::Note);
  SetTexts(strTitle, strText);
  // Last step in each setup method, so the time starts to run once the box is complete.
  setTimer(nTimeout);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature stays as it is
void CDlgMessageBox::SetdlgMessageBoxCancel(QString strTitle, QString strText, QWidget*, int nTimeout) {
  ApplyLayout(Layout::Buttons);
  SetTexts(strTitle, strText);
  m_pBtnCancel = CreateButton(false, "Cancel");
  setTimer(nTimeout);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature stays as it is
void CDlgMessageBox::SetdlgMessageBoxOkCancel(QString strTitle, QString strText, QWidget*, int nTimeout) {
  ApplyLayout(Layout::Buttons);
  SetTexts(strTitle, strText);
  m_pBtnOk = CreateButton(true, "OK");
  m_pBtnCancel = CreateButton(false, "Cancel");
  setTimer(nTimeout);
}

// Buttons are hidden, not deleted, and created only when their pointer is null. Going from OK and
// Cancel to a note and then to Cancel hides both, then shows the same Cancel button again. The
// title and a running close timer are left alone.
void CDlgMessageBox::ResetMessageBoxType(MSGBOX_TYPE eType, const QString& strText) {
  m_eMsgBoxType = eType;
  switch (eType) {
    case MSGBOX_NOTE:
      ApplyLayout(Layout::Note);
      if (m_pBtnCancel != nullptr) m_pBtnCancel->hide();
      if (m_pBtnOk != nullptr) m_pBtnOk->hide();
      break;
    case MSGBOX_CANCEL:
      ApplyLayout(Layout::Buttons);
      if (m_pBtnOk != nullptr) m_pBtnOk->hide();
      if (m_pBtnCancel != nullptr)
        m_pBtnCancel->show();
      else
        m_pBtnCancel = CreateButton(false, "Cancel");
      break;
    case MSGBOX_OK_CANCEL:
      ApplyLayout(Layout::Buttons);
      if (m_pBtnCancel != nullptr)
        m_pBtnCancel->show();
      else
        m_pBtnCancel = CreateButton(false, "Cancel");
      if (m_pBtnOk != nullptr)
        m_pBtnOk->show();
      else
        m_pBtnOk = CreateButton(true, "OK");
      break;
    default:
      break;
  }
  // Runs for an unknown kind too, which then changes the text but not the layout.
  SetShowText(strText);
}

void CDlgMessageBox::SetShowText(const QString& strText) {
  ui->labText->setText(GetLanguageHelper()->TranslateText(strText));
  // Draws at once instead of waiting for the event loop, so the new text is visible even if the
  // caller stays busy.
  repaint();
}

void CDlgMessageBox::setTitleColour(QLabel* label) {
  if (label == nullptr) return;
  // Starts from the label's own palette, so only the text colour changes.
  QPalette pal = label->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setBrush(group, QPalette::WindowText, QBrush(Qt::white, Qt::SolidPattern));
  label->setPalette(pal);
}

// The first label is ignored; centring and wrapping apply to the message text alone.
void CDlgMessageBox::setTextFormat(QLabel*, QLabel* pText) {
  if (pText == nullptr) return;
  pText->setAlignment(Qt::AlignCenter);
  pText->setWordWrap(true);
}

void CDlgMessageBox::setTimer(int nTimeout) {
  // Zero or less means no automatic close, and it does not stop a timer that is already running.
  if (nTimeout <= 0) return;
  // A child of the box: it goes with the box.
  if (m_pCloseTimer == nullptr) {
    m_pCloseTimer = new QTimer(this);
    m_pCloseTimer->setSingleShot(true);
    connect(m_pCloseTimer, SIGNAL(timeout()), this, SLOT(DestroyWindow()));
  }
  // Starting a running timer restarts it: 3000 followed one second later by 5000 closes the box 6
  // seconds after the first call.
  m_pCloseTimer->start(nTimeout);
}

// Closing hides the window, and the deactivation this can cause leads event() back here with 2.
// The flag drops that inner call, so the first result stands.
void CDlgMessageBox::done(int r) {
  if (m_bClosing) return;
  m_bClosing = true;
  CModalDialogBase::done(r);
  m_bClosing = false;
}

// 0 equals QDialog::Rejected, so a timeout gives the same result as Cancel.
void CDlgMessageBox::DestroyWindow() { done(0); }
void CDlgMessageBox::OnBtnOkClick() { accept(); }
void CDlgMessageBox::OnBtnCancelClick() { reject(); }
// Left empty to keep out QDialog's key handling, in which Escape would reject the box.
void CDlgMessageBox::keyPressEvent(QKeyEvent*) {}

bool CDlgMessageBox::event(QEvent* e) {
  // Return is taken here, before keyPressEvent. It accepts a box with OK and Cancel and is
  // swallowed for the other kinds.
  if (e != nullptr && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return) {
    if (m_eMsgBoxType == MSGBOX_OK_CANCEL) accept();
    return true;
  }
  // Result 2 tells loss of activation apart from reject (0) and accept (1). The event still goes
  // on to the base class.
  if (e != nullptr && e->type() == QEvent::WindowDeactivate && isVisible()) done(2);
  return CModalDialogBase::event(e);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature stays as it is
void CDlgVoiceMailMessageBox::SetVoiceMailMessageBox(QString strTitle, QString strText, QWidget*,
                                                     int nTimeout) {
  ApplyLayout(Layout::Buttons);
  SetTexts(strTitle, strText);
  // Kept in the members, so a later switch of kind reuses them.
  m_pBtnOk = CreateButton(true, "Connect");
  m_pBtnCancel = CreateButton(false, "Cancel");
  setTimer(nTimeout);
}

// Sets the text as given, without the translation and immediate repaint of SetShowText.
void CDlgVoiceMailMessageBox::SetVoiceMailText(const QString& strText) { ui->labText->setText(strText); }
