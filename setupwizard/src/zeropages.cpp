/*
 * Builds the pages of the zero-touch flow from one table that holds each page's name, title, text,
 * soft key titles and actions. All names are registered with the same creator, so a new page is
 * blank until it has its name and Init finds the matching row. Olvane_OpenDlg keeps that order and
 * then makes the page the only one on the setup screen. A soft key becomes the row's action word
 * and goes to the flow with the page's name, and the flow may then open the next page.
 */
#include "setupwizard/zeropages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "Glavin/guihelper.h"
#include "Glavin/languagehelper.h"
#include "Olvane/zero_api.h"
#include "Olvane/zero_pages.h"
#include "olvaneui/olvaneui.h"
#include "qyx/trace.h"
#include "setupwizard/setupscreen.h"

// One row of the table. The title in keys decides whether the key is visible, the action what it
// does, so both should be empty or both filled.
struct CDlgZeroPage::PageText {
  const char* name;
  const char* title;
  const char* text;
  // Title and action of each soft key, F1 to F4 ("" none).
  const char* keys[4][2];
};

namespace {

using PageText = CDlgZeroPage::PageText;

// A new row is enough to register a page and to make IsZeroPageName know it. Rows with four empty
// keys cannot be left by a soft key. On the network failure page F1 is index 0 and sends "back",
// F4 is index 3 and sends "next".
const PageText kPages[] = {
    {zero_pages::kMain,
     "Welcome",
     "Welcome to the setup of your phone.\nNext sets up the network and the provisioning server;\nStatus "
     "shows the phone's status.",
     {{"Status", "status"}, {"", ""}, {"", ""}, {"Next", "next"}}},
    {zero_pages::kNetworkCheck,
     "Network",
     "Checking the network, please wait...",
     {{"", ""}, {"", ""}, {"", ""}, {"", ""}}},
    {zero_pages::kNetworkFail,
     "Network",
     "The network is not available.\nCheck the cable and the network settings.",
     {{"Back", "back"}, {"", ""}, {"", ""}, {"Next", "next"}}},
    {zero_pages::kUpdating,
     "Auto Provision",
     "Updating the configuration, please wait...",
     {{"", ""}, {"", ""}, {"", ""}, {"", ""}}},
    {zero_pages::kUpdateFinish,
     "Auto Provision",
     "The configuration was updated.",
     {{"", ""}, {"", ""}, {"", ""}, {"OK", "next"}}},
    {zero_pages::kUpdateFail,
     "Auto Provision",
     "The configuration could not be updated.",
     {{"", ""}, {"", ""}, {"", ""}, {"OK", "next"}}},
    {zero_pages::kRebooting,
     "Rebooting",
     "The network settings were changed.\nThe phone reboots and then updates its configuration.",
     {{"", ""}, {"", ""}, {"", ""}, {"", ""}}},
    {zero_pages::kRedirectorNote,
     "Redirect",
     "Asking the redirect service for the provisioning server, please wait...",
     {{"", ""}, {"", ""}, {"", ""}, {"", ""}}},
    {zero_pages::kRedirectorConfig,
     "Redirect",
     "The provisioning server asks for a user name and a password.",
     {{"Back", "back"}, {"", ""}, {"", ""}, {"Next", "next"}}},
    {zero_pages::kRedirectorFailed,
     "Redirect",
     "No provisioning server could be reached through the redirect service.",
     {{"", ""}, {"", ""}, {"", ""}, {"OK", "next"}}},
    {zero_pages::kRedirectorFinish,
     "Redirect",
     "The configuration from the provisioning server was applied.",
     {{"", ""}, {"", ""}, {"", ""}, {"OK", "next"}}},
};

// The pointer leads into the constant table, so it stays valid after the page is gone. An unknown
// name gives null, which the callers check.
const PageText* FindPage(const std::string& name) {
  for (const PageText& s : kPages)
    if (name == s.name) return &s;
  return nullptr;
}

void WhiteText(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  w->setPalette(pal);
}

}  // namespace

bool IsZeroPageName(const std::string& name) { return FindPage(name) != nullptr; }

CDlgZeroPage::CDlgZeroPage() : CBaseDialog(nullptr) { setObjectName(QStringLiteral("CDlgZeroPage")); }

// The caller owns the new page until it hands it to the setup screen, and must set the name before
// Init.
CBaseDialog* CDlgZeroPage::CreateInstance() { return new CDlgZeroPage(); }

// Call once per page: each call creates new child widgets.
void CDlgZeroPage::Init() {
  m_pPage = FindPage(PageName());
  // The page has no size of its own yet, since PushPage sets it only after Init.
  const QRect area = SetupPageArea();
  m_pText = new QLabel(this);
  m_pText->setObjectName(QStringLiteral("zeroText"));
  m_pText->setWordWrap(true);
  m_pText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setFontStyle(16, 50, m_pText, false);
  WhiteText(m_pText);
  m_pText->setText(m_pPage != nullptr ? GetLanguageHelper()->TranslateText(m_pPage->text) : QString());
  // Only this page has input fields. Its text is cut to 80 high and ends at y = 110, above the
  // first field at 130; elsewhere the text fills the area.
  const bool credentials = PageName() == zero_pages::kRedirectorConfig;
  m_pText->setGeometry(60, 30, area.width() - 120, credentials ? 80 : area.height() - 60);
  if (!credentials) return;
  const char* labels[2] = {"User Name", "Password"};
  for (int i = 0; i < 2; ++i) {
    auto* label = new QLabel(GetLanguageHelper()->TranslateText(labels[i]), this);
    setFontStyle(16, 50, label, false);
    WhiteText(label);
    // Rows are 70 apart, at y = 130 and 200. The label ends at x = 350 and the field starts at
    // 360.
    label->setGeometry(150, 130 + i * 70, 200, 50);
    auto* edit = new QLineEdit(this);
    setFontStyle(16, 50, edit, false);
    edit->setGeometry(360, 130 + i * 70, 290, 50);
    if (i == 0) {
      m_pUser = edit;
      edit->setObjectName(QStringLiteral("redirectUser"));
    } else {
      m_pPassword = edit;
      edit->setObjectName(QStringLiteral("redirectPassword"));
      edit->setEchoMode(QLineEdit::Password);
    }
  }
  // When ShowTop focuses the page, the cursor goes straight to the user name.
  setFocusProxy(m_pUser);
}

QString CDlgZeroPage::Title() const {
  return m_pPage != nullptr ? GetLanguageHelper()->TranslateText(m_pPage->title) : QString();
}

// Gives four entries, with an empty one for an unused key, so positions match the key indexes. The
// main page yields Status, two empty strings and Next, and ShowTop hides the middle keys.
QStringList CDlgZeroPage::SoftKeyTitles() const {
  QStringList titles;
  for (int i = 0; i < 4; ++i) {
    const char* title = m_pPage != nullptr ? m_pPage->keys[i][0] : "";
    titles << (title[0] != '\0' ? GetLanguageHelper()->TranslateText(title) : QString());
  }
  return titles;
}

// A page without a row, an index outside 0 to 3 and a key without an action are all ignored.
void CDlgZeroPage::OnSoftKey(int index) {
  if (m_pPage == nullptr || index < 0 || index > 3) return;
  const std::string action = m_pPage->keys[index][1];
  if (action.empty()) return;
  // Copies: the flow may close this page while it handles the key.
  const std::string page = PageName();
  // m_pUser is set only on the credentials page. The data must be handed over before the stage
  // changes, while the fields still exist; "back" drops what was typed.
  if (m_pUser != nullptr && action == zero_pages::kActionNext)
    zero_SetRedirectData(m_pUser->text().toStdString(), m_pPassword->text().toStdString());
  // Has to stay the last step, as no member may be used once the flow has closed the page.
  zero_EnterNextStage(page, action);
}

// ---- The zero-touch page library's functions in this process -----------------

void Olvane_RegisterDlgClass() {
  // The shared creator gets no name, which is why Olvane_OpenDlg sets it on the page afterwards.
  for (const PageText& s : kPages) CDialogFactory::RegisterDialog(s.name, &CDlgZeroPage::CreateInstance);
}

// An unregistered name leaves the screen as it is. The flag is only traced.
void Olvane_OpenDlg(const std::string& name, bool flag) {
  qyxTrace(2, "Olvane_OpenDlg [%s] flag %d", name.c_str(), flag ? 1 : 0);
  CBaseDialog* page = CDialogFactory::CreateDialog(name);
  if (page == nullptr) return;
  // Must come before Init, which looks up the row by this name.
  page->SetPageName(name);
  page->Init();
  CSetupScreen::GetInstance()->ReplacePages(page);
}

// Pages that are not zero pages, such as an open menu, stay on the stack.
void Olvane_Destroy() { CSetupScreen::GetInstance()->CloseZeroPages(); }
