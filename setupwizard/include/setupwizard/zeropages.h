#pragma once
// The zero-touch page library's pages in the setup program: one page class
// for every page name of the flow (Olvane/zero_pages.h), each a title, a
// text and its soft keys, which report back to the flow with
// zero_EnterNextStage(page, action). The credentials page also hands the
// user name and password to the flow (zero_SetRedirectData) before "next".
// Olvane_OpenDlg shows a page in the main window and paints it before it
// returns; Olvane_Destroy closes them all. GUI thread only.
#include <QString>
#include <string>

#include "setupwizard/dialogfactory.h"

class QLabel;
class QLineEdit;

class CDlgZeroPage : public CBaseDialog {
  Q_OBJECT

 public:
  CDlgZeroPage();

  void Init() override;
  QStringList SoftKeyTitles() const override;
  void OnSoftKey(int index) override;
  QString Title() const override;
  bool IsZeroPage() const override { return true; }

  // The credential fields of "zero_redirector_config" (null elsewhere).
  QLineEdit* UserEdit() const { return m_pUser; }
  QLineEdit* PasswordEdit() const { return m_pPassword; }

  static CBaseDialog* CreateInstance();

  // Title, text and soft keys of one page name.
  struct PageText;

 private:
  const PageText* m_pPage = nullptr;
  QLabel* m_pText = nullptr;
  QLineEdit* m_pUser = nullptr;
  QLineEdit* m_pPassword = nullptr;
};

// True for a page name of the zero-touch page library.
bool IsZeroPageName(const std::string& name);
