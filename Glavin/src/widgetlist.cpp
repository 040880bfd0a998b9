// The widget list and the tip button.
#include "Glavin/widgetlist.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <iterator>

#include "Glavin/guihelper.h"
#include "qyx/trace.h"
#include "zintor/zintor.h"

namespace {

// Keeps a row or column of labels and buttons inside a container frame, placed by hand from one of
// the four sides. An item description becomes a child widget, gets its position from the extents
// of the items before it, and then enters the list. Inserting or deleting in the middle shifts the
// later items by the extent gained or lost, through a queue of offsets shared by the planning and
// moving steps. List order and on-screen order must therefore stay the same. The tip button paints
// a state picture with a text below it.
const char kFile[] = "qWidgetList";

void CopyImages(qUIPushButton* button, const qWidgetListItemDataBase* pData) {
  button->m_strNormalImage = QString::fromStdString(pData->m_strNormalImage);
  button->m_strPressedImage = QString::fromStdString(pData->m_strPressedImage);
  button->m_strDisabledImage = QString::fromStdString(pData->m_strDisabledImage);
}

// Connects only when the parameter, receiver and member are all set; otherwise the button stays
// without an action. The member string has to be in the form made by SLOT() or SIGNAL(), as this
// is a connect by name.
void Connect(qUIPushButton* button, const qWidgetListItemDataBase* pData) {
  if (pData->m_strParam.empty() || pData->m_pReceiver == nullptr || pData->m_pszMember == nullptr) return;
  button->m_strBtnAction = QString::fromStdString(pData->m_strParam);
  QObject::connect(button, SIGNAL(clicked(QString)), pData->m_pReceiver, pData->m_pszMember);
}

}  // namespace

// ---- qWidgetList -----------------------------------------------------------------------

qWidgetList::qWidgetList(QWidget* parent, ITEM_ALIGN_TYPE eAlign, QRect rect)
    : QFrame(parent), m_eAlign(eAlign), m_frmContainer(this) {
  setObjectName(QStringLiteral("qWidgetList"));
  m_frmContainer.setObjectName(QStringLiteral("m_frmContainer"));
  setGeometry(rect);
  m_frmContainer.setGeometry(0, 0, rect.width(), rect.height());
}

void qWidgetList::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  m_frmContainer.setGeometry(0, 0, width(), height());
}

// Length of a widget along the direction in which items are lined up: width for left and right,
// height for top and bottom. A null widget counts as 0.
int qWidgetList::Extent(const QWidget* w) const {
  if (w == nullptr) return 0;
  return (m_eAlign == ITEM_ALIGN_LEFT || m_eAlign == ITEM_ALIGN_RIGHT) ? w->width() : w->height();
}

// The result belongs to the container frame but is neither placed nor shown yet; AddItem does
// both. A null description or an unknown type gives nullptr.
QWidget* qWidgetList::CreateWidgetByType(const qWidgetListItemDataBase* pData) {
  if (pData == nullptr) return nullptr;
  QWidget* widget = nullptr;
  switch (pData->m_nType) {
    case 1: {
      auto* label = new QLabel(&m_frmContainer);
      // For a label the parameter is passed as the background picture, while for the two button
      // types it is the action.
      SetBackGround(label, pData->m_strParam.c_str());
      widget = label;
      break;
    }
    case 2: {
      auto* button = new qUIPushButton(&m_frmContainer);
      CopyImages(button, pData);
      button->resize(pData->m_nWidth, pData->m_nHeight);
      Connect(button, pData);
      widget = button;
      break;
    }
    case 3: {
      auto* button = new CTipButton(&m_frmContainer);
      button->resize(pData->m_nWidth, pData->m_nHeight);
      CopyImages(button, pData);
      Connect(button, pData);
      button->setText(QString::fromStdString(pData->m_strText));
      widget = button;
      break;
    }
    default:
      qyxWarningMessage(0, kFile, 591, "qWidgetView::CreateWidgetByType item type error");
      return nullptr;
  }
  widget->setGeometry(0, 0, pData->m_nWidth, pData->m_nHeight);
  return widget;
}

int qWidgetList::CountAllWidgetLength() const {
  int sum = 0;
  for (const qWidgetListItemInfo& item : m_lstItems) sum += Extent(item.m_pWidget);
  return sum;
}

void qWidgetList::AddItem(const qWidgetListItemDataBase* pData, int nIndex) {
  if (pData == nullptr) {
    qyxWarningMessage(0, kFile, 116, "qWidgetList::AddItem param error");
    return;
  }
  QWidget* widget = CreateWidgetByType(pData);
  if (widget == nullptr) {
    qyxWarningMessage(0, kFile, 123, "qWidgetView::AddItem Create Widget Error");
    return;
  }
  const int count = static_cast<int>(m_lstItems.size());
  // Any index outside the existing items, negative or too large, appends instead of failing.
  const bool append = nIndex < 0 || nIndex >= count;
  auto at = m_lstItems.end();
  int start = 0;
  if (append) {
    start = CountAllWidgetLength();
  } else {
    // The new entry starts where the entries before it end (for entries of
    // equal extent: nIndex times that extent).
    at = std::next(m_lstItems.begin(), nIndex);
    for (auto it = m_lstItems.begin(); it != at; ++it) start += Extent(it->m_pWidget);
  }
  const int W = m_frmContainer.width();
  const int H = m_frmContainer.height();
  const int w = widget->width();
  const int h = widget->height();
  switch (m_eAlign) {
    case ITEM_ALIGN_LEFT:
      widget->move(start, 0);
      break;
    case ITEM_ALIGN_RIGHT:
      // Counts from the far edge: in a 300 wide container, with 50 already taken, a 20 wide item
      // goes to x = 230.
      widget->move(W - start - w, 0);
      break;
    case ITEM_ALIGN_TOP:
      widget->move(0, start);
      break;
    case ITEM_ALIGN_BOTTOM:
      widget->move(0, H - start - h);
      break;
  }
  // Runs before the new entry is inserted, so the range from at to the end holds just the old
  // items. With left alignment and widths 50, 60 and 70, a 20 wide item inserted at index 1 takes
  // x = 50 and the later two go from 50 and 110 to 70 and 130.
  if (!append) {
    const bool across = m_eAlign == ITEM_ALIGN_LEFT || m_eAlign == ITEM_ALIGN_RIGHT;
    MoveItem(at, across ? pData->m_nWidth : pData->m_nHeight, pData->m_animData);
  }
  qWidgetListItemInfo info;
  info.m_nType = pData->m_nType;
  info.m_strName = pData->m_strName;
  info.m_animData = pData->m_animData;
  info.m_nWidth = pData->m_nWidth;
  info.m_nHeight = pData->m_nHeight;
  info.m_varData = pData->m_varData;
  info.m_pWidget = widget;
  m_lstItems.insert(at, info);
  ShowInsertItem(widget, pData->m_animData);
}

// Splits a distance into whole-pixel steps, with the remainder in the last, so the sum is exact:
// 30 in 4 steps gives 7, 7, 7, 9. A negative distance works alike, giving -7, -7, -7, -9.
void qWidgetList::CountMoveOffset(int nDistance, int nSteps) {
  if (nSteps < 1) return;
  const int d = nDistance / nSteps;
  const int rest = nDistance % nSteps;
  // Turns a step along the list into x and y. Right and bottom lists grow towards the origin,
  // hence the minus sign.
  auto step = [this](int v) {
    OffSetData o;
    switch (m_eAlign) {
      case ITEM_ALIGN_LEFT:
        o.m_nOffsetX = v;
        break;
      case ITEM_ALIGN_RIGHT:
        o.m_nOffsetX = -v;
        break;
      case ITEM_ALIGN_TOP:
        o.m_nOffsetY = v;
        break;
      case ITEM_ALIGN_BOTTOM:
        o.m_nOffsetY = -v;
        break;
    }
    return o;
  };
  m_lstOffset.clear();
  for (int i = 0; i < nSteps; ++i) m_lstOffset.push_back(step(i + 1 == nSteps ? d + rest : d));
}

// Moves the given item and all after it. Type 0 takes one step and type 1 four, with the same end
// position; other types move nothing. The steps run one after another without returning to the
// event loop.
void qWidgetList::MoveItem(std::list<qWidgetListItemInfo>::iterator it, int nDistance,
                           const AnimationData& anim) {
  int steps;
  if (anim.m_nMoveType == 0)
    steps = 1;
  else if (anim.m_nMoveType == 1)
    steps = 4;
  else
    return;
  CountMoveOffset(nDistance, steps);
  while (!m_lstOffset.empty()) {
    const OffSetData o = m_lstOffset.front();
    for (auto i = it; i != m_lstItems.end(); ++i)
      if (i->m_pWidget != nullptr)
        i->m_pWidget->move(i->m_pWidget->pos() + QPoint(o.m_nOffsetX, o.m_nOffsetY));
    m_lstOffset.pop_front();
  }
}

void qWidgetList::ShowInsertItem(QWidget* pWidget, const AnimationData&) {
  // Qt keeps a child added to an already visible parent hidden until it is shown.
  if (pWidget != nullptr) pWidget->show();
}

void qWidgetList::DeleteItem(const AnimationData& anim, std::list<qWidgetListItemInfo>::iterator it) {
  if (m_lstItems.empty() || it == m_lstItems.end()) return;
  if (QWidget* widget = it->m_pWidget) {
    widget->hide();
    auto next = std::next(it);
    // Must come before the delete, as the extent is read from the widget. The shift starts at the
    // next item and is negative, closing the gap.
    if (next != m_lstItems.end()) MoveItem(next, -Extent(widget), anim);
    delete widget;
  }
  m_lstItems.erase(it);
}

void qWidgetList::DeleteItem(const AnimationData& anim, const std::string& strName) {
  for (auto it = m_lstItems.begin(); it != m_lstItems.end(); ++it) {
    if (it->m_strName == strName) {
      DeleteItem(anim, it);
      // Removes the first match only, and has to leave here because the iterator was just erased.
      return;
    }
  }
}

void qWidgetList::DeleteItem(const AnimationData& anim, int nIndex) {
  if (m_lstItems.empty()) return;
  const int count = static_cast<int>(m_lstItems.size());
  if (nIndex >= 0 && nIndex < count)
    DeleteItem(anim, std::next(m_lstItems.begin(), nIndex));
  else if (nIndex == -1)
    DeleteItem(anim, std::prev(m_lstItems.end()));
}

bool qWidgetList::IsItemExist(const std::string& strName) const {
  // Latin-1 maps every byte to one character, so bytes outside ASCII still compare one to one.
  const QString wanted = QString::fromLatin1(strName.c_str());
  for (const qWidgetListItemInfo& item : m_lstItems)
    if (QString::fromLatin1(item.m_strName.c_str()) == wanted) return true;
  return false;
}

// ---- CTipButton ------------------------------------------------------------------------

CTipButton::CTipButton(QWidget* parent) : qUIPushButton(parent) {
  setObjectName(QStringLiteral("CTipButton"));
  setTextColor(Qt::white);
  m_iIconMargin = 10;
}

void CTipButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A disabled button shows its disabled picture even while it is down.
  const QString& path = !isEnabled() ? m_strDisabledImage : (isDown() ? m_strPressedImage : m_strNormalImage);
  QPixmap pixmap;
  if (!path.isEmpty())
    if (QPixmap* p = GetThemeManager()->GetPixmap(path.toUtf8().constData())) pixmap = *p;

  QStyleOptionButton option;
  initStyleOption(&option);
  const int w = option.rect.width();
  const int h = option.rect.height();
  const bool hasText = !text().isEmpty();
  const int t = hasText ? fontMetrics().height() : 0;
  const int g = hasText ? m_iIconMargin : 0;
  // Centres picture, margin and text as one block. With height 100, a 40 high picture, a 16 high
  // font and margin 10, y is 17 and the text starts at 68.
  const int y = (h - pixmap.height() - t - g) >> 1;
  int gap = 0;
  if (!pixmap.isNull()) {
    painter.drawPixmap((w - pixmap.width()) >> 1, y, pixmap);
    gap = m_iIconMargin;
  }
  if (hasText) {
    const QRect rect(QPoint(0, y + pixmap.height() + gap + 1), QPoint(w - 1, h - 1));
    // NoRole makes the style keep the painter's current pen instead of taking a colour from the
    // palette.
    style()->drawItemText(&painter, rect, Qt::AlignHCenter | Qt::AlignTop, option.palette, isEnabled(),
                          text(), QPalette::NoRole);
  }
}
