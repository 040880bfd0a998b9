#pragma once
// The setup program's main window at the screen's 800 x 480 (the UI
// manager's part in this process): the status bar along the top, the title
// of the page on top, the page area and the soft-key bar along the bottom.
// Pages are kept on a stack; only the top one is shown, and each page traces
// its name when it comes on top ("[Page] shown: <name>"). F1 to F4 press the
// soft keys of the top page. With PHONE_DEMO_SHOTS set to a folder, a
// picture of the window is saved there for every page shown (the demo).
// GUI thread only.
#include <QWidget>
#include <string>
#include <vector>

#include "qyx/singleton.h"

class CBaseDialog;
class QLabel;
class frmStatusBar;
class qSoftButton;
class qSoftKeyBar;

class CSetupScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 480;

  // The main window, made on first use (hidden until Ondrel_ShowMainWnd).
  static CSetupScreen* GetInstance() { return qyx::Singleton<CSetupScreen>::Get(); }
  // Deletes the window and its pages (tests).
  static void ReleaseInstance() { qyx::Singleton<CSetupScreen>::Release(); }

  // Puts the page on top (the screen owns it from now on) and paints the
  // screen before returning.
  void PushPage(CBaseDialog* page);
  // Closes every page, then puts this one on top.
  void ReplacePages(CBaseDialog* page);
  // Closes the top page; the one below comes on top.
  void PopPage();
  // Shows the top page (the main window alone when there is none) and
  // paints at once.
  void ShowTop();
  // Closes every page of the zero-touch page library.
  void CloseZeroPages();
  CBaseDialog* TopPage() const { return m_pages.empty() ? nullptr : m_pages.back(); }
  // The names of the pages shown on top so far, oldest first (tests).
  const std::vector<std::string>& ShownPages() const { return m_shown; }

  // Shows the status icons the status library lists now.
  void RefreshStatusIcons();
  // Paints the whole window at once (also while the GUI thread then blocks).
  void PaintNow();

  frmStatusBar* StatusBar() const { return m_pStatusBar; }
  qSoftKeyBar* SoftKeyBar() const { return m_pSoftKeyBar; }
  QLabel* TitleLabel() const { return m_pTitle; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private slots:
  void OnSoftKey(qSoftButton* button);

 private:
  friend class qyx::Singleton<CSetupScreen>;
  CSetupScreen();
  ~CSetupScreen() override;
  void SaveDemoShot(const std::string& name);
  void DeletePage(CBaseDialog* page);

  frmStatusBar* m_pStatusBar = nullptr;
  QLabel* m_pTitle = nullptr;
  QWidget* m_pArea = nullptr;
  qSoftKeyBar* m_pSoftKeyBar = nullptr;
  qSoftButton* m_keys[4] = {nullptr, nullptr, nullptr, nullptr};
  std::vector<CBaseDialog*> m_pages;
  std::vector<std::string> m_shown;
  std::vector<int> m_icons;
  int m_nShots = 0;
};

// Geometry of the page area inside the main window.
QRect SetupPageArea();
