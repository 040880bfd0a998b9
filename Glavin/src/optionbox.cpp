// The option box and its manager.
#include "Glavin/optionbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <algorithm>
#include <utility>

#include "Glavin/guihelper.h"
#include "Glavin/languagehelper.h"
#include "Glavin/myscrollbar.h"
#include "Glavin/switchpagelist.h"
#include "Glavin/uipushbutton.h"
#include "zintor/zintor.h"

namespace {

const char kButtonImage[] = "/phone/resource/theme/default/image/button/btn_note.png";
const char kButtonPressImage[] = "/phone/resource/theme/default/image/button/btn_note_press.png";

// Sets one role in a fresh palette for all three colour groups, so the text stays white when the
// window is inactive or the widget disabled. Roles not set here are inherited as usual.
void WhiteText(QWidget* w, QPalette::ColorRole role) {
  QPalette pal;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setBrush(group, role, QBrush(Qt::white, Qt::SolidPattern));
  w->setPalette(pal);
}

// The text is translated here, so callers pass the untranslated string. A disabled button shares
// the pressed image.
void StyleButton(qUIPushButton* button, const char* text) {
  button->setText(GetLanguageHelper()->TranslateText(text));
  WhiteText(button, button->foregroundRole());
  button->m_strNormalImage = QString::fromUtf8(kButtonImage);
  button->m_strPressedImage = QString::fromUtf8(kButtonPressImage);
  button->m_strDisabledImage = QString::fromUtf8(kButtonPressImage);
}

}  // namespace

// Holds a pointer to the title label, which belongs to the dialog as its child. Deleting the form
// therefore doesn't delete the label.
struct CDlgOptionBox::Form {
  QLabel* labTitle = nullptr;
};

// NOLINTBEGIN(performance-unnecessary-value-param): the exported signature stays as it is
CDlgOptionBox::CDlgOptionBox(const std::list<OptionItemData>& lstItems, QWidget* parent, int nSelected,
                             std::string strAcceptText, std::string strTitle)
    // NOLINTEND(performance-unnecessary-value-param)
    : CModalDialogBase(parent) {
  ui = new Form;
  resize(480, 300);
  ui->labTitle = new QLabel(this);
  ui->labTitle->setObjectName(QStringLiteral("labTitle"));
  ui->labTitle->setGeometry(QRect(15, 0, 170, 50));
  setWindowTitle(QCoreApplication::translate("CDlgOptionBox", "CDlgOptionBox"));
  QMetaObject::connectSlotsByName(this);
  setWindowModality(Qt::WindowModal);

  ui->labTitle->setText(GetLanguageHelper()->TranslateText(strTitle.c_str()));
  WhiteText(ui->labTitle, QPalette::WindowText);

  m_pList = new CSwitchPageList(this);
  // The order matters: this call connects the page bar to m_pList, creates the buttons that
  // SetButton fills, and sets the item count used for the rows below.
  SetStyleByData(lstItems);
  SetButton(std::move(strAcceptText));

  // At most four rows are shown at once, 52 pixels each: three items give a list 156 high. An
  // empty list gets no grid.
  const int rows = std::min(m_nItemCount, 4);
  m_pList->setGeometry(QRect(-1, 47, 482, rows * 52));
  if (rows > 0) m_pList->setMatrixGrid(1, rows);
  m_pList->SetItemSize(QSize(480, 49));
  // Direct connections run in the order they were made, so outside receivers get a click before
  // m_strFocusAction is updated.
  connect(m_pList, SIGNAL(ItemClick(QString)), this, SIGNAL(SignalClickedItem(QString)));
  connect(m_pList, SIGNAL(ItemClick(QString)), this, SLOT(OnGetClickAtion(QString)));
  SetOptionList(lstItems);
  m_pList->SetItemBGImagePath(kSelectBackground);
  m_pList->ShowPage(1);
  RefreshScrollBarText();

  // -1 means no preselected entry. An index without an item gives an empty rectangle, and so no
  // mark, as does a row that isn't visible on page 1.
  if (nSelected != -1) {
    QListWidgetItem* item = m_pList->item(nSelected);
    const QRect r = item != nullptr ? m_pList->visualItemRect(item) : QRect();
    if (r.isValid() && !item->isHidden()) {
      m_pRadioMark = new QLabel(this);
      m_pRadioMark->setObjectName(QStringLiteral("labRadioMark"));
      if (QPixmap* mark = GetThemeManager()->GetPixmap(kRadioImage)) m_pRadioMark->setPixmap(*mark);
      // The row rectangle is relative to the list while the mark is a child of the dialog, so the
      // list's position is added. A right edge at 479 puts the 32-pixel mark at 448 to 479;
      // raise() keeps it above the list.
      const int right = m_pList->x() + r.right();
      m_pRadioMark->setGeometry(
          QRect(QPoint(right - 31, m_pList->y() + r.top() + (r.height() - 32) / 2), QSize(32, 32)));
      m_pRadioMark->raise();
    }
  }
}

CDlgOptionBox::~CDlgOptionBox() {
  delete ui;
  ui = nullptr;
}

QLabel* CDlgOptionBox::TitleLabel() const { return ui->labTitle; }

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature stays as it is
void CDlgOptionBox::SetStyleByData(std::list<OptionItemData> lstItems) {
  m_nItemCount = static_cast<int>(lstItems.size());
  setAutoFillBackground(true);
  // Three rows end at 47 + 156 = 203, just above buttons at 205. Four end at 255, which needs the
  // taller box.
  const bool small = m_nItemCount <= 3;
  setGeometry(small ? QRect(160, 115, 480, 250) : QRect(160, 90, 480, 300));
  QPixmap* picture = GetThemeManager()->GetPixmap(small ? kSmallImage : kLargeImage);
  QPalette pal = palette();
  const QBrush brush = picture != nullptr ? QBrush(*picture) : QBrush();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setBrush(group, QPalette::Window, brush);
  const int buttonY = small ? 205 : 255;
  m_pBtnAccept = CreateUIPushButton(QRect(8, buttonY, 110, 40), QStringLiteral("btnAccept"), this);
  m_pBtnCancel = CreateUIPushButton(QRect(362, buttonY, 110, 40), QStringLiteral("btnCancel"), this);
  // Five items no longer fit the four visible rows, so paging starts here. With fewer, m_pPageBar
  // isn't created by this method.
  if (m_nItemCount >= 5) {
    m_pPageBar = new CMyScrollBar(this);
    m_pPageBar->setGeometry(QRect(442, 50, 37, 198));
    m_pPageBar->SetArrowsDisplayType(CMyScrollBar::ARROWS_FOLLOW_PRESS);
    m_pPageBar->DisplayPageInfo(false);
    m_pPageBar->installEventFilter(new ScrollBarFilter(m_pPageBar, m_pPageBar));
    // Paging is connected before the refresh, so the label is built after the page has changed.
    connect(m_pPageBar, SIGNAL(ClickUp()), m_pList, SLOT(PageUp()));
    connect(m_pPageBar, SIGNAL(ClickDown()), m_pList, SLOT(PageDown()));
    connect(m_pPageBar, SIGNAL(ClickUp()), this, SLOT(RefreshScrollBarText()));
    connect(m_pPageBar, SIGNAL(ClickDown()), this, SLOT(RefreshScrollBarText()));
  }
  setPalette(pal);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature stays as it is
void CDlgOptionBox::SetButton(std::string strAcceptText) {
  if (m_pBtnAccept == nullptr || m_pBtnCancel == nullptr) return;
  // Hiding this button also changes behaviour: Return then closes nothing, and a click on an entry
  // ends the box with 1 instead of 2.
  if (strAcceptText.empty()) {
    m_pBtnAccept->hide();
  } else {
    StyleButton(m_pBtnAccept, strAcceptText.c_str());
    connect(m_pBtnAccept, SIGNAL(clicked()), this, SLOT(OnBtnAcceptClicked()));
  }
  StyleButton(m_pBtnCancel, "Cancel");
  connect(m_pBtnCancel, SIGNAL(clicked()), this, SLOT(OnBtnCancelClicked()));
}

CSwitchPageListViewItem* CDlgOptionBox::SetOptionItem(int nIndex, const std::string& strDisplayName,
                                                      const std::string& strAction) {
  // A negative index adds nothing and returns null. Otherwise the item goes to the end, so the
  // order of calls sets the rows, not the index value.
  if (nIndex < 0 || m_pList == nullptr) return nullptr;
  auto* item = new CSwitchPageListViewItem;
  item->SetClickAction(strAction.c_str());
  item->setText(toQString(QYX_StringHelper::chReferenceStringT<char>(strDisplayName.c_str())));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  item->setSizeHint(QSize(480, 49));
  m_pList->addItem(item);
  return item;
}

CSwitchPageListViewItem* CDlgOptionBox::SetOptionItem(const OptionItemData& data) {
  return SetOptionItem(data.m_nIndex, data.m_strDisplayName, data.m_strAction);
}

void CDlgOptionBox::SetOptionList(const std::list<OptionItemData>& lstItems) {
  for (const OptionItemData& data : lstItems) SetOptionItem(data);
}

void CDlgOptionBox::SetOptionList(const std::list<std::string>& lstItems) {
  int i = 0;
  for (const std::string& text : lstItems) SetOptionItem(i++, text, text);
}

void CDlgOptionBox::RefreshScrollBarText() {
  // Without a page bar there is no page label to update, so callers needn't check first.
  if (m_pList == nullptr || m_pPageBar == nullptr) return;
  m_pPageBar->SetScrollText(
      QStringLiteral("%1/%2").arg(m_pList->GetCurrentPageIndex()).arg(m_pList->GetLastPageIndex()));
  m_pPageBar->update();
}

void CDlgOptionBox::OnGetClickAtion(QString strAction) { m_strFocusAction = std::move(strAction); }

bool CDlgOptionBox::IsBtnAcceptVisible() const {
  // isVisible is also false while the dialog itself is hidden, so the answer is meaningful once
  // the box is shown.
  return m_pBtnAccept != nullptr && m_pBtnAccept->isVisible();
}

void CDlgOptionBox::done(int r) {
  // Closing can deactivate the window, which leads back here through event(). The flag drops that
  // nested call, so the first result stands; clearing it afterwards lets the dialog be used again.
  if (m_bClosing) return;
  m_bClosing = true;
  CModalDialogBase::done(r);
  m_bClosing = false;
}

// Results are 1 for accept, 0 for cancel and 2 for losing activation; OnClickAction adds its own
// use of 1 and 2.
void CDlgOptionBox::OnBtnAcceptClicked() { done(1); }
void CDlgOptionBox::OnBtnCancelClicked() { done(0); }

bool CDlgOptionBox::event(QEvent* e) {
  if (e == nullptr) return CModalDialogBase::event(e);
  // Only while open: the deactivation that follows a close changes nothing.
  if (e->type() == QEvent::WindowDeactivate && isVisible()) done(2);
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Up and Down turn whole pages instead of moving a selection, and the label is refreshed even
    // where no page bar was clicked.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_pList != nullptr) {
      if (key == Qt::Key_Up)
        m_pList->PageUp();
      else
        m_pList->PageDown();
      RefreshScrollBarText();
      return true;
    }
    if (key == Qt::Key_Return) {
      if (IsBtnAcceptVisible()) done(1);
      // Return is consumed even when there is no visible accept button, so the base dialog doesn't
      // act on it.
      return true;
    }
  }
  return CModalDialogBase::event(e);
}

// ---- OptionBoxManager ------------------------------------------------------------------

OptionBoxManager* OptionBoxManager::m_pOneSelf = nullptr;

OptionBoxManager* OptionBoxManager::GetInstance() { return qyx::Singleton<OptionBoxManager>::Get(); }

void OptionBoxManager::ReleaseInstance() { qyx::Singleton<OptionBoxManager>::Release(); }

CDlgOptionBox* OptionBoxManager::CreateOptionBox(const std::list<OptionItemData>& lstItems, QWidget* parent,
                                                 int nSelected, const std::string& strAcceptText,
                                                 const std::string& strTitle) {
  // One box at a time: while one exists it is returned as it is, and the new items, texts and
  // selection are ignored.
  if (!m_pOptionBox.isNull()) return m_pOptionBox.data();
  auto* box = new CDlgOptionBox(lstItems, parent, nSelected, strAcceptText, strTitle);
  m_pOptionBox = box;
  connect(box, SIGNAL(SignalClickedItem(QString)), this, SLOT(OnClickAction(QString)));
  return box;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature stays as it is
void OptionBoxManager::OnClickAction(QString strAction) {
  // An empty action leaves the box open and the previously stored action in place.
  if (strAction.isEmpty()) return;
  // Stored before done(), so code that runs when the box closes already finds the new action.
  m_strClickedAction = strAction;
  if (m_pOptionBox.isNull()) return;
  // With an accept button on show, a click ends the box with 2, keeping 1 for accept; without one,
  // the click itself counts as acceptance and gives 1.
  m_pOptionBox->done(m_pOptionBox->IsBtnAcceptVisible() ? 2 : 1);
}
