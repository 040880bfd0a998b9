// The soft-key bar, its key buttons and soft-key records.
#include "Glavin/softkeybar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>
#include <set>
#include <utility>

#include "Glavin/guihelper.h"
#include "qyx/root.h"
#include "qyx/trace.h"

namespace {

// Shows a growing list of soft-key records on four fixed key buttons, and pages through them once
// there are five or more. A record holds a title, a receiver and a slot; setData binds it to a
// button, which shows the title and connects its clicked signal to that target. Record and button
// point at each other while bound, so setters on the record can update the button. The bar rebinds
// its buttons after each change to the list, and its event filter turns F1 to F4 into presses and
// clicks of the same buttons.
const char kSoftkeyImage[] = "/phone/resource/theme/default/image/button/btn_softkey.png";
const char kSoftkeyPressImage[] = "/phone/resource/theme/default/image/button/btn_softkey_press.png";
const char kClickedSignal[] = SIGNAL(clicked(qSoftButton*));

QString SlotText(const char* slot) { return slot == nullptr ? QString() : QString::fromUtf8(slot); }

// A record without a receiver or with an empty slot can still be shown, but no connection is made
// or undone for it.
bool HasTarget(const qSoftButton* record) {
  return record->m_pReceiver != nullptr && !record->m_strSlot.isEmpty();
}

// Key button of a hardware key, -1 for any other key.
int KeyPosition(int key) {
  switch (key) {
    case Qt::Key_F1:
      return 0;
    case Qt::Key_F2:
      return 1;
    case Qt::Key_F3:
      return 2;
    case Qt::Key_F4:
      return 3;
    default:
      return -1;
  }
}

}  // namespace

// ---- qSoftButton ---------------------------------------------------------------

qSoftButton::qSoftButton(const QString& title, QObject* receiver, const char* slot)
    : m_strTitle(title), m_pReceiver(receiver), m_strSlot(SlotText(slot)) {}

void qSoftButton::SetTitle(const QString& title) {
  if (m_pButton != nullptr) m_pButton->setText(title);
  m_strTitle = title;
}

void qSoftButton::ConnectTo(QObject* receiver, const char* slot) {
  const QString newSlot = SlotText(slot);
  if (m_pButton != nullptr) {
    // The old connection is found by the old receiver and slot, so both fields may be overwritten
    // only after this step.
    if (HasTarget(this))
      QObject::disconnect(m_pButton, kClickedSignal, m_pReceiver, m_strSlot.toUtf8().constData());
    if (receiver != nullptr && !newSlot.isEmpty())
      QObject::connect(m_pButton, kClickedSignal, receiver, newSlot.toUtf8().constData());
  }
  // Stored even when no button shows the record; setData makes the connection when the record is
  // next bound.
  m_pReceiver = receiver;
  m_strSlot = newSlot;
}

void qSoftButton::EnableButton(bool) {}

void qSoftButton::ShowButton(bool show) {
  if (m_pButton != nullptr) m_pButton->setVisible(show);
}

// ---- qButtonItem ---------------------------------------------------------------

qButtonItem::qButtonItem(QWidget* parent) : qUIPushButton(parent) {
  m_strNormalImage = QString::fromUtf8(kSoftkeyImage);
  m_strPressedImage = QString::fromUtf8(kSoftkeyPressImage);
  m_strDisabledImage = QString::fromUtf8(kSoftkeyImage);
  setFontStyle(18, 75, this, true);
  setFlat(true);
  // A press on a soft key must not take the keyboard focus from the screen it serves.
  setFocusPolicy(Qt::NoFocus);
  QPalette pal = palette();
  pal.setColor(QPalette::Active, QPalette::ButtonText, QColor(255, 255, 255, 255));
  pal.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(255, 255, 255, 255));
  pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0, 0, 0));
  setPalette(pal);
  // Qt's plain clicked() is turned into clicked(record) by OnClicked, and the record's target is
  // connected to that second signal.
  connect(this, SIGNAL(clicked()), this, SLOT(OnClicked()));
}

qButtonItem::~qButtonItem() {
  // A record outliving its key must not point at it.
  if (m_pSoftButton != nullptr && m_pSoftButton->m_pButton == this) m_pSoftButton->m_pButton = nullptr;
}

// Unbinds the old record completely before binding the new one, so binding the same record again
// leaves one connection, not two. A null record leaves a blank button.
void qButtonItem::setData(qSoftButton* record) {
  if (m_pSoftButton != nullptr) {
    setText(QString());
    if (HasTarget(m_pSoftButton))
      disconnect(this, kClickedSignal, m_pSoftButton->m_pReceiver,
                 m_pSoftButton->m_strSlot.toUtf8().constData());
    // A record stored at indexes 0 and 1 is shown by two buttons, but points at the one bound
    // last. When the other button lets it go, that pointer must stay.
    if (m_pSoftButton->m_pButton == this) m_pSoftButton->m_pButton = nullptr;
  }
  if (record != nullptr) {
    setText(record->m_strTitle);
    if (HasTarget(record))
      connect(this, kClickedSignal, record->m_pReceiver, record->m_strSlot.toUtf8().constData());
    record->m_pButton = this;
  }
  m_pSoftButton = record;
}

// Reached both from a mouse click and from the release of a hardware key. A blank button emits
// nothing.
void qButtonItem::OnClicked() {
  if (m_pSoftButton != nullptr) emit clicked(m_pSoftButton);
}

// ---- qSoftKeyBar ---------------------------------------------------------------

qSoftKeyBar::qSoftKeyBar(QWidget* parent) : QFrame(parent, Qt::WindowFlags()) {
  setObjectName(QString::fromUtf8("softkeybar"));
  for (int i = 0; i < 4; ++i) {
    m_pItems[i] = new qButtonItem(this);
    m_pItems[i]->setObjectName(QString::fromUtf8("qSoftkeyButton"));
    // QRect takes both corners as inclusive, so each key is 188 by 50; key 1 covers x 206 to 393.
    m_pItems[i]->setGeometry(QRect(QPoint(i * 200 + 6, 0), QPoint(i * 200 + 193, 49)));
  }
  // The More record is kept outside the list, so it never counts as an entry, and the destructor
  // deletes it separately.
  m_pMoreButton = new qSoftButton(QString(), nullptr, nullptr);
  m_pMoreButton->m_strTitle = QStringLiteral("More");
  m_pMoreButton->m_pReceiver = this;
  m_pMoreButton->m_strSlot = QString::fromUtf8(SLOT(OnButtonMore()));
  m_pSoftButtons = new QYX_ArrayHelper::chObjArray<qSoftButton*, false, 4>();
  m_iPageStart = 0;
  m_parent = parent;
  qyxWarningMessage(m_parent != nullptr, "qSoftKeyBar", __LINE__, "m_parent !=NULL");
}

qSoftKeyBar::~qSoftKeyBar() {
  // The keys go after this body (children); they must not reach records.
  for (qButtonItem* item : m_pItems) item->m_pSoftButton = nullptr;
  // A record stored twice is deleted once.
  std::set<qSoftButton*> deleted;
  for (qSoftButton* record : *m_pSoftButtons)
    if (record != nullptr && record != m_pMoreButton && deleted.insert(record).second) delete record;
  delete m_pMoreButton;
  delete m_pSoftButtons;
}

// The bar takes over the record: its destructor deletes those still in the list.
qSoftButton* qSoftKeyBar::AddButton(qSoftButton* record) {
  m_pSoftButtons->push_back(record);
  UpdateButton2UI();
  return record;
}

void qSoftKeyBar::StoreAt(int index, qSoftButton* record) {
  if (m_pSoftButtons->GetSize() <= index) m_pSoftButtons->SetArraySize(index + 1);
  // The size is read again, so if the array did not grow, nothing is written past its end. Callers
  // have already refused negative indexes.
  if (index < m_pSoftButtons->GetSize()) (*m_pSoftButtons)[index] = record;
}

qSoftButton* qSoftKeyBar::SetButton(int index, qSoftButton* record) {
  // A record refused for a negative index is handed back unstored and stays with the caller.
  if (index < 0) return record;
  StoreAt(index, record);
  UpdateButton2UI();
  return record;
}

qSoftButton* qSoftKeyBar::SetButton(int index, const char* name, QString title, QObject* receiver,
                                    const char* slot) {
  if (index < 0) return nullptr;
  // An existing record is reused, so pointers to it that callers hold stay valid when its title or
  // target changes.
  qSoftButton* record = GetButtonByIndex(index);
  if (record == nullptr) record = new qSoftButton(QString(), nullptr, nullptr);
  if (!qyxWarningMessage(record != nullptr, "qSoftKeyBar", __LINE__, "pButton != NULL")) return nullptr;
  if (index <= 3) m_pItems[index]->setData(nullptr);
  record->m_strTitle = std::move(title);
  record->m_strName = name == nullptr ? QString() : QString::fromLatin1(name);
  record->m_pReceiver = receiver;
  record->m_strSlot = slot == nullptr ? QString() : QString::fromLatin1(slot);
  StoreAt(index, record);
  UpdateButton2UI();
  return record;
}

qSoftButton* qSoftKeyBar::SetButton(int index, const char* name, const char* title, QObject* receiver,
                                    const char* slot) {
  return SetButton(index, name, title == nullptr ? QString() : QString::fromLatin1(title), receiver, slot);
}

qSoftButton* qSoftKeyBar::GetButtonByIndex(int index) {
  if (index < 0 || index >= m_pSoftButtons->GetSize()) return nullptr;
  return (*m_pSoftButtons)[index];
}

qSoftButton* qSoftKeyBar::GetButtonByName(const char* name) {
  // Records made without a name have an empty one, so an empty search must stop here or it would
  // match the first of them.
  if (name == nullptr || *name == '\0') return nullptr;
  const QString wanted = QString::fromUtf8(name);
  for (qSoftButton* record : *m_pSoftButtons)
    if (record != nullptr && record->m_strName == wanted) return record;
  return nullptr;
}

// The position is a key, 0 to 3, not a record index. Binding does not change visibility, so a
// hidden key stays hidden while the bar pages.
void qSoftKeyBar::SetButtonHide(int position) {
  if (position >= 0 && position < 4) m_pItems[position]->hide();
}

void qSoftKeyBar::SetButtonShow(int position) {
  if (position >= 0 && position < 4) m_pItems[position]->show();
}

void qSoftKeyBar::SetBackground(const char* path) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  QPixmap picture;
  // A null or empty path leaves the picture empty, which removes the former background.
  if (path != nullptr && *path != '\0') picture.load(QString::fromStdString(qyx::RealPath(path)));
  pal.setBrush(QPalette::Window, QBrush(picture));
  setPalette(pal);
}

void qSoftKeyBar::setKeyRelease() {
  for (qButtonItem* item : m_pItems)
    if (item->isDown()) item->setDown(false);
}

void qSoftKeyBar::UpdateButton2UI() {
  const int n = m_pSoftButtons->GetSize();
  const int s = m_iPageStart;
  // With 7 records and page start 3, keys 0 to 3 first get records 3 to 6; keys past the end of
  // the list become blank.
  for (int i = 0; i < 4; ++i) m_pItems[i]->setData(s + i < n ? (*m_pSoftButtons)[s + i] : nullptr);
  // From five records on, the last key is given to More, so a page shows three records. Four
  // records fit without it.
  if (n >= 5) m_pItems[3]->setData(m_pMoreButton);
}

void qSoftKeyBar::OnButtonMore() {
  const int n = m_pSoftButtons->GetSize();
  // Steps by the three records a page shows and wraps at the end: with 7 records the start goes 0,
  // 3, 6, and then back to 0 because 9 is not below 7.
  m_iPageStart = m_iPageStart + 3 < n ? m_iPageStart + 3 : 0;
  UpdateButton2UI();
}

bool qSoftKeyBar::eventFilter(QObject* watched, QEvent* event) {
  if (event == nullptr || m_parent == nullptr) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* keyEvent = static_cast<QKeyEvent*>(event);
  // Keys count only while the bar is visible and its parent's window is the active one.
  const bool active = isVisible() && m_parent->window() == QApplication::activeWindow();
  const bool ours = isChildOf(watched, m_parent);
  const int position = KeyPosition(keyEvent->key());

  if (type == QEvent::KeyPress) {
    // Auto-repeat is passed on unhandled, so a held key gives one press.
    if (!active || !ours || keyEvent->isAutoRepeat() || position < 0) return false;
    m_pItems[position]->setDown(true);
    return true;
  }
  // If the window lost activation while a key was held, its release lifts all buttons without a
  // click, so none stays drawn as pressed.
  if (!active) {
    setKeyRelease();
    return false;
  }
  if (!ours || keyEvent->isAutoRepeat() || position < 0) return false;
  // Up first: the click may close the screen and the bar with it.
  qButtonItem* item = m_pItems[position];
  // A release clicks only if the press was seen here too. setDown emits no click of its own, which
  // is why OnClicked is called directly.
  const bool wasDown = item->isDown();
  item->setDown(false);
  if (wasDown) item->OnClicked();
  return true;
}
