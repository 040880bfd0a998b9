#pragma once
// The page layer's menu page in the setup program: the item list of a click
// action from the menu controller (the reduced menu build) in a menu view,
// titled by the controller. Enter (F3, Return or a tap) opens the current
// item's click action through the controller; a sub-page action names the
// setup dialog to open. On the pages of the zero-touch flow (page mode 1)
// Back (F1) and Next (F4) report to the flow (zero_EnterNextStage); on other
// menus Back closes the page. GUI thread only.
#include <QString>
#include <string>

#include "setupwizard/dialogfactory.h"

class CMenuView;
class CMenuViewPageManager;

class CDlgMenuPage : public CBaseDialog {
  Q_OBJECT

 public:
  CDlgMenuPage();

  // Page mode 1: a page of the zero-touch flow.
  void SetFlowPage(bool flow) { m_bFlow = flow; }
  void Init() override;
  QString Title() const override;
  QStringList SoftKeyTitles() const override;
  void OnSoftKey(int index) override;

  CMenuView* View() const { return m_pView; }
  // Opens the current item's click action.
  void OpenCurrent();

  static CBaseDialog* CreateInstance();

 private slots:
  void OnItemAction(const QString& action);

 private:
  bool m_bFlow = false;
  CMenuView* m_pView = nullptr;
  CMenuViewPageManager* m_pArrows = nullptr;
};
