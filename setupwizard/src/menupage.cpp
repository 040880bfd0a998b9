/*
 * Shows a menu as a page and turns its items back into actions. The functions at the end create
 * the page by class name, give it its action and flow mode, initialise it and hand it to the setup
 * screen. Init loads the list that the menu controller has for the page name, and an opened item
 * goes to the same controller as a click action. The page class must be registered first, or no
 * page is made.
 */
#include "setupwizard/menupage.h"

#include <QKeyEvent>

#include "Glavin/languagehelper.h"
#include "Glavin/menuview.h"
#include "Olvane/zero_api.h"
#include "Olvane/zero_pages.h"
#include "prelvin/prelvin.h"
#include "qyx/trace.h"
#include "ressic/ressic.h"
#include "setupwizard/setupscreen.h"
#include "shared/menu/menu_controller.h"

namespace {

constexpr const char* kMenuPageClass = "CDlgMenuPage";

QString Tr(const char* text) { return GetLanguageHelper()->TranslateText(text); }

// Return on the view opens the current item.
class CReturnFilter : public QObject {
 public:
  // The page is the filter's parent, so Qt deletes the filter with it and the filter never
  // outlives m_page.
  explicit CReturnFilter(CDlgMenuPage* page) : QObject(page), m_page(page) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_page->OpenCurrent();
        // Returning true ends the key here, so the view does not act on it as well.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  CDlgMenuPage* m_page;
};

CDlgMenuPage* NewMenuPage(const std::string& action, bool flow) {
  CBaseDialog* base = CDialogFactory::CreateDialog(kMenuPageClass);
  auto* page = dynamic_cast<CDlgMenuPage*>(base);
  // Null means either an unregistered name or a creator that made another class; deleting a null
  // base does nothing.
  if (page == nullptr) {
    delete base;
    return nullptr;
  }
  // The name has to be set before Init, which looks up the menu list by it.
  page->SetPageName(action);
  page->SetFlowPage(flow);
  page->Init();
  return page;
}

}  // namespace

CDlgMenuPage::CDlgMenuPage() : CBaseDialog(nullptr) { setObjectName(QStringLiteral("CDlgMenuPage")); }

CBaseDialog* CDlgMenuPage::CreateInstance() { return new CDlgMenuPage(); }

void CDlgMenuPage::Init() {
  const QRect area = SetupPageArea();
  m_pView = new CMenuView(this);
  // With an area 380 high, for example, the list is 324 high and ends at 328, and the arrows begin
  // at 330.
  m_pView->setGeometry(100, 4, 600, area.height() - 56);
  m_pView->SetItemSize(QSize(590, 46));
  m_pArrows = new CMenuViewPageManager(m_pView, this);
  m_pArrows->setGeometry(304, area.height() - 50, 192, 48);
  MenuItemListData list = NS_MENU::CMenuController::GetInstance()->GetMenuListByClickAction(PageName());
  if (list.IsValid()) {
    m_pView->LoadMenuItemData(&list);
  } else {
    qyxTrace(1, "[Page] %s: no menu items", PageName().c_str());
  }
  m_pView->setMatrixGrid(1, 6);
  connect(m_pView, &CSwitchPageList::ItemClick, this, &CDlgMenuPage::OnItemAction);
  m_pView->installEventFilter(new CReturnFilter(this));
  setFocusProxy(m_pView);
  // The first item is made current at once, so Enter has something to open before the selection is
  // moved.
  if (m_pView->count() > 0) m_pView->SetCurrentItem(0);
}

QString CDlgMenuPage::Title() const {
  return GetLanguageHelper()->TranslateText(
      QString::fromStdString(NS_MENU::CMenuController::GetInstance()->GetTitleByClickAction(PageName())));
}

QStringList CDlgMenuPage::SoftKeyTitles() const {
  return {Tr("Back"), QString(), Tr("Enter"), m_bFlow ? Tr("Next") : QString()};
}

void CDlgMenuPage::OnSoftKey(int index) {
  const std::string page = PageName();
  switch (index) {
    case 0:
      if (m_bFlow)
        zero_EnterNextStage(page, zero_pages::kActionBack);
      else
        CSetupScreen::GetInstance()->PopPage();
      break;
    case 2:
      OpenCurrent();
      break;
    case 3:
      // Outside the flow this key has an empty title and does nothing.
      if (m_bFlow) zero_EnterNextStage(page, zero_pages::kActionNext);
      break;
    default:
      break;
  }
}

void CDlgMenuPage::OpenCurrent() {
  QListWidgetItem* item = m_pView->currentItem();
  if (item == nullptr) return;
  // The cast is unchecked, so the view must hold only CSwitchPageListViewItem items.
  OnItemAction(static_cast<CSwitchPageListViewItem*>(item)->GetClickAction());
}

void CDlgMenuPage::OnItemAction(const QString& action) {
  const std::string text = action.toStdString();
  qyxTrace(2, "[Page] %s: open [%s]", PageName().c_str(), text.c_str());
  NS_MENU::CMenuController::GetInstance()->DoAction(text);
}

// ---- The page layer's functions in this process ---------------------------------

void Prelvin_RegisterDlgClass() {
  CDialogFactory::RegisterDialog(kMenuPageClass, &CDlgMenuPage::CreateInstance);
}

bool Prelvin_CreatePage(const SubMenuData& data) {
  CDlgMenuPage* page = NewMenuPage(data.m_strClickAction, data.m_ePageMode == PAGE_MODE_SETUP);
  if (page == nullptr) return false;
  // A flow page clears the whole stack, so Back cannot pop to an older page; other menus go on top
  // of the page they were opened from.
  if (data.m_ePageMode == PAGE_MODE_SETUP)
    CSetupScreen::GetInstance()->ReplacePages(page);
  else
    CSetupScreen::GetInstance()->PushPage(page);
  return true;
}

bool Prelvin_CreateMenu(const std::string& action, bool /*selectMode*/) {
  CDlgMenuPage* page = NewMenuPage(action, false);
  if (page == nullptr) return false;
  CSetupScreen::GetInstance()->PushPage(page);
  return true;
}

// A sub-page action names the setup dialog: "OpenSubPage(CDlgNetwork_VLAN)".
bool Prelvin_CreateSubPage(const std::string& action) {
  std::string verb;
  std::string name;
  // A failed parse, an empty name or an unregistered class returns false before the page stack is
  // touched.
  if (!Ressic_ParseActionInfo(&verb, &name, action) || name.empty()) return false;
  CBaseDialog* dialog = CDialogFactory::CreateDialog(name);
  if (dialog == nullptr) return false;
  dialog->SetPageName(name);
  dialog->Init();
  CSetupScreen::GetInstance()->PushPage(dialog);
  return true;
}

void Prelvin_ExitMenu() { CSetupScreen::GetInstance()->PopPage(); }
