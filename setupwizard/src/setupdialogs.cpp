/*
 * Builds the setup forms and moves values between their fields and the settings controllers. Init
 * calls the subclass's Load, which adds the rows from top to bottom and keeps pointers to the
 * fields to be read back. Save calls Store, which collects those fields into a data structure and
 * hands it to a controller. Back leaves without storing; the Save key stores, raises the
 * network-change flag for a network dialog and closes the page. One table of names and creators
 * feeds the dialog registration.
 */
#include "setupwizard/setupdialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "Glavin/guihelper.h"
#include "Glavin/languagehelper.h"
#include "Setting/autoprovision.h"
#include "Setting/network.h"
#include "Setting/status.h"
#include "olvaneui/olvaneui.h"
#include "qyx/trace.h"
#include "setupwizard/setupscreen.h"

namespace {

// Row n starts at 6 + 46 * n, so the third row (n = 2) is at 98. Widgets are 40 high, which leaves
// a gap of 6.
constexpr int kRowHeight = 46;
constexpr int kRowTop = 6;

QString Tr(const char* text) { return GetLanguageHelper()->TranslateText(text); }
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Spaces around the text are dropped, so a field of blanks is stored as an empty string.
std::string S(const QLineEdit* e) { return e->text().trimmed().toStdString(); }
// toInt gives 0 for text that is not a number or does not fit an int, so an empty field and "12a"
// both store 0.
int I(const QLineEdit* e) { return e->text().trimmed().toInt(); }

// The cases follow the order of the Type choices in the WAN dialog, which stores the combo index
// as the type; the two have to change together.
const char* WanTypeName(int type) {
  switch (type) {
    case 0:
      return "DHCP";
    case 1:
      return "PPPoE";
    case 2:
      return "Static IP";
    default:
      return "Unknown";
  }
}

// States 2 and 5 share one text. The result is an English key, which the caller still has to
// translate.
const char* LineStateName(int state) {
  switch (state) {
    case 0:
      return "Disabled";
    case 2:
    case 5:
      return "Registered";
    case 3:
      return "Register failed";
    case 4:
      return "Registering";
    default:
      return "Unknown";
  }
}

NS_SETTING::CNetworkController* Network() { return NS_SETTING::CNetworkController::GetInstance(); }

// ---- The network dialogs -------------------------------------------------------

class CDlgNetworkWANPort : public CDlgSetupForm {
 public:
  CDlgNetworkWANPort() : CDlgSetupForm("CDlgNetworkWANPort", "WAN Port", true) {}

 protected:
  bool IsNetworkDialog() const override { return true; }
  void Load() override {
    NS_SETTING::NetworkWanTypeData type;
    NS_SETTING::NetworkWanStaticIpData ip;
    Network()->GetWanTypeData(&type);
    Network()->GetWanStaticData(&ip);
    // The combo index is the WAN type itself. A stored type outside 0 to 2 shows as DHCP, and
    // saving the form then writes 0.
    m_type = AddCombo("Type", {Tr("DHCP"), Tr("PPPoE"), Tr("Static IP")}, type.iWanType);
    m_ip = AddEdit("IP Address", Q(ip.strIp));
    m_mask = AddEdit("Subnet Mask", Q(ip.strMask));
    m_gateway = AddEdit("Gateway", Q(ip.strGateway));
    m_dns1 = AddEdit("Primary DNS", Q(ip.strPrimaryDns));
    m_dns2 = AddEdit("Secondary DNS", Q(ip.strSecondaryDns));
  }
  void Store() override {
    NS_SETTING::NetworkWanTypeData type;
    type.iWanType = m_type->currentIndex();
    Network()->SetWanTypeData(type);
    // The addresses are handed over for every type, not just for Static IP.
    NS_SETTING::NetworkWanStaticIpData ip;
    ip.strIp = S(m_ip);
    ip.strMask = S(m_mask);
    ip.strGateway = S(m_gateway);
    ip.strPrimaryDns = S(m_dns1);
    ip.strSecondaryDns = S(m_dns2);
    Network()->SetWanStaticData(ip);
  }

 private:
  QComboBox* m_type = nullptr;
  QLineEdit *m_ip = nullptr, *m_mask = nullptr, *m_gateway = nullptr, *m_dns1 = nullptr, *m_dns2 = nullptr;
};

// Both ports share one structure, so a save writes all six values, including the VID and priority
// of a port that is switched off.
class CDlgNetwork_VLAN : public CDlgSetupForm {
 public:
  CDlgNetwork_VLAN() : CDlgSetupForm("CDlgNetwork_VLAN", "VLAN", true) {}

 protected:
  bool IsNetworkDialog() const override { return true; }
  void Load() override {
    NS_SETTING::NetworkVlanData d;
    Network()->GetVlanData(&d);
    m_wanOn = AddSwitch("WAN Port VLAN", d.bWanOn);
    m_wanVid = AddEdit("WAN VID", QString::number(d.iWanVid));
    m_wanPri = AddEdit("WAN Priority", QString::number(d.iWanPriority));
    m_pcOn = AddSwitch("PC Port VLAN", d.bPcOn);
    m_pcVid = AddEdit("PC VID", QString::number(d.iPcVid));
    m_pcPri = AddEdit("PC Priority", QString::number(d.iPcPriority));
  }
  void Store() override {
    // This is a fresh structure, not the stored one: a member added to it needs a row here, or a
    // save will not carry its stored value over.
    NS_SETTING::NetworkVlanData d;
    // AddSwitch puts On at index 1; index 0, and -1 for no selection, both count as off.
    d.bWanOn = m_wanOn->currentIndex() == 1;
    d.iWanVid = I(m_wanVid);
    d.iWanPriority = I(m_wanPri);
    d.bPcOn = m_pcOn->currentIndex() == 1;
    d.iPcVid = I(m_pcVid);
    d.iPcPriority = I(m_pcPri);
    Network()->SetVlanData(d);
  }

 private:
  QComboBox *m_wanOn = nullptr, *m_pcOn = nullptr;
  QLineEdit *m_wanVid = nullptr, *m_wanPri = nullptr, *m_pcVid = nullptr, *m_pcPri = nullptr;
};

// Ports stay text here and are only trimmed, unlike the VLAN numbers: "08080" is handed over with
// its leading zero.
class CDlgNetworkWebServer : public CDlgSetupForm {
 public:
  CDlgNetworkWebServer() : CDlgSetupForm("CDlgNetworkWebServer", "Web Server", true) {}

 protected:
  bool IsNetworkDialog() const override { return true; }
  void Load() override {
    NS_SETTING::NetworkWebServerData d;
    Network()->GetWebServerData(&d);
    m_http = AddSwitch("HTTP", d.bHttpOn);
    m_httpPort = AddEdit("HTTP Port", Q(d.strHttpPort));
    m_https = AddSwitch("HTTPS", d.bHttpsOn);
    m_httpsPort = AddEdit("HTTPS Port", Q(d.strHttpsPort));
  }
  void Store() override {
    NS_SETTING::NetworkWebServerData d;
    d.bHttpOn = m_http->currentIndex() == 1;
    d.strHttpPort = S(m_httpPort);
    d.bHttpsOn = m_https->currentIndex() == 1;
    d.strHttpsPort = S(m_httpsPort);
    Network()->SetWebServerData(d);
  }

 private:
  QComboBox *m_http = nullptr, *m_https = nullptr;
  QLineEdit *m_httpPort = nullptr, *m_httpsPort = nullptr;
};

// The mode is the combo index, 0 for Disabled and 1 for EAP-MD5. Any other stored mode, such as 2,
// is shown as Disabled and written back as 0 on save.
class CDlgNetworkX_Mode : public CDlgSetupForm {
 public:
  CDlgNetworkX_Mode() : CDlgSetupForm("CDlgNetworkX_Mode", "802.1x", true) {}

 protected:
  bool IsNetworkDialog() const override { return true; }
  void Load() override {
    NS_SETTING::Network802Dot1xData d;
    Network()->Get802Dot1xData(&d);
    m_mode = AddCombo("802.1x Mode", {Tr("Disabled"), Tr("EAP-MD5")}, d.iMode);
    m_identity = AddEdit("Identity", Q(d.strIdentity));
    m_password = AddEdit("MD5 Password", Q(d.strPassword), true);
  }
  void Store() override {
    NS_SETTING::Network802Dot1xData d;
    d.iMode = m_mode->currentIndex();
    d.strIdentity = S(m_identity);
    // Read without S(), because spaces at either end may belong to the password.
    d.strPassword = m_password->text().toStdString();
    Network()->Set802Dot1xData(d);
  }

 private:
  QComboBox* m_mode = nullptr;
  QLineEdit *m_identity = nullptr, *m_password = nullptr;
};

// Only the switch is stored. The configuration row is text made while the page is built, so a
// configuration installed later shows up when the page is opened again.
class CDlgNetwork_VPN : public CDlgSetupForm {
 public:
  CDlgNetwork_VPN() : CDlgSetupForm("CDlgNetwork_VPN", "VPN", true) {}

 protected:
  bool IsNetworkDialog() const override { return true; }
  void Load() override {
    NS_SETTING::NetworkVpnData d;
    Network()->GetVpnData(&d);
    m_on = AddSwitch("VPN", d.bVpnOn);
    AddText("Configuration", Tr(Network()->IsOpenVPNConfigExist() ? "Installed" : "None"));
  }
  void Store() override {
    NS_SETTING::NetworkVpnData d;
    d.bVpnOn = m_on->currentIndex() == 1;
    Network()->SetVpnData(d);
  }

 private:
  QComboBox* m_on = nullptr;
};

// ---- The status dialogs --------------------------------------------------------

PhoneStatusData Identity() {
  PhoneStatusData d;
  NS_SETTING::CStatusController::GetInstance()->GetPhoneStatusData(&d);
  return d;
}

// Like Identity, this returns a snapshot by value; an open status page does not follow later
// changes.
PhoneNetworkStatusData NetworkStatus() {
  PhoneNetworkStatusData d;
  NS_SETTING::CStatusController::GetInstance()->GetPhoneNetworkStatus(&d);
  return d;
}

// As with the other status forms, Store is not overridden: the form is not editable, so Save
// returns before reaching it.
class CDlgStatusGeneral : public CDlgSetupForm {
 public:
  CDlgStatusGeneral() : CDlgSetupForm("CDlgStatusGeneral", "General", false) {}

 protected:
  void Load() override {
    const PhoneStatusData id = Identity();
    const PhoneNetworkStatusData net = NetworkStatus();
    AddText("Model", Q(id.model));
    AddText("Firmware", Q(id.firmware));
    AddText("MAC Address", Q(id.mac));
    AddText("IP Address", Q(net.strIp));
  }
};

class CDlgStatusPhone : public CDlgSetupForm {
 public:
  CDlgStatusPhone() : CDlgSetupForm("CDlgStatusPhone", "Phone", false) {}

 protected:
  void Load() override {
    const PhoneStatusData id = Identity();
    AddText("Model", Q(id.model));
    AddText("Hardware", Q(id.hardware));
    AddText("Firmware", Q(id.firmware));
    AddText("Product ID", Q(id.productId));
    AddText("MAC Address", Q(id.mac));
  }
};

class CDlgStatusNetwork : public CDlgSetupForm {
 public:
  CDlgStatusNetwork() : CDlgSetupForm("CDlgStatusNetwork", "Network", false) {}

 protected:
  void Load() override {
    const PhoneNetworkStatusData net = NetworkStatus();
    // The number becomes an English name first and is then translated: 1 gives "PPPoE", and 7
    // gives "Unknown".
    AddText("WAN Type", Tr(WanTypeName(net.iWanType)));
    AddText("IP Address", Q(net.strIp));
    AddText("Subnet Mask", Q(net.strMask));
    AddText("Gateway", Q(net.strGateway));
    AddText("Primary DNS", Q(net.strPrimaryDns));
    AddText("Secondary DNS", Q(net.strSecondaryDns));
  }
};

class CDlgStatusAccounts : public CDlgSetupForm {
 public:
  CDlgStatusAccounts() : CDlgSetupForm("CDlgStatusAccounts", "Accounts", false) {}

 protected:
  void Load() override {
    AccountStatusListData list;
    NS_SETTING::CStatusController::GetInstance()->GetPhoneAccountStatus(&list);
    int n = 0;
    for (const AccountStatusData& a : list.listAccount) {
      const std::string label = "Line " + std::to_string(++n);
      AddText(label.c_str(), Q(a.strDisplayName) + "  " + Tr(LineStateName(a.iLineState)));
      // The sixth row ends at 6 + 5 * 46 + 40 = 276; accounts after it are not shown.
      if (n == 6) break;
    }
    // n is still 0 only for an empty list, so the page has at least one row.
    if (n == 0) AddText("Accounts", Tr("None"));
  }
};

// ---- Auto provisioning -----------------------------------------------------------

class CDlgAutoProvision : public CDlgSetupForm {
 public:
  // Editable, but not a network dialog: saving it leaves the network-change flag as it is.
  CDlgAutoProvision() : CDlgSetupForm("CDlgAutoProvision", "Auto Provision", true) {}

 protected:
  void Load() override {
    NS_SETTING::AutoProvisionData d;
    NS_SETTING::CAutoProvisionController::GetInstance()->GetAutoProvisionData(&d);
    m_url = AddEdit("Server URL", Q(d.strUrl));
    m_user = AddEdit("User Name", Q(d.strUserName));
    m_password = AddEdit("Password", Q(d.strPassword), true);
  }
  void Store() override {
    NS_SETTING::AutoProvisionData d;
    d.strUrl = S(m_url);
    d.strUserName = S(m_user);
    d.strPassword = m_password->text().toStdString();
    NS_SETTING::CAutoProvisionController::GetInstance()->SetAutoProvisionData(d);
  }

 private:
  QLineEdit *m_url = nullptr, *m_user = nullptr, *m_password = nullptr;
};

// Gives each class a plain function of the type the factory stores. The new form has no parent, so
// the caller owns it until it is given to the screen.
template <class T>
CBaseDialog* Create() {
  return new T();
}

struct Entry {
  const char* name;
  DialogCreateFunc create;
};

// The row order is both the registration order and the index for SetupDialogCreator. A sub-page
// action finds its dialog by the name given here, so a renamed entry needs its menu action renamed
// too.
const Entry kDialogs[] = {
    {"CDlgNetwork_VLAN", &Create<CDlgNetwork_VLAN>},
    {"CDlgNetworkWebServer", &Create<CDlgNetworkWebServer>},
    {"CDlgNetwork_VPN", &Create<CDlgNetwork_VPN>},
    {"CDlgNetworkX_Mode", &Create<CDlgNetworkX_Mode>},
    {"CDlgNetworkWANPort", &Create<CDlgNetworkWANPort>},
    {"CDlgStatusGeneral", &Create<CDlgStatusGeneral>},
    {"CDlgStatusPhone", &Create<CDlgStatusPhone>},
    {"CDlgStatusNetwork", &Create<CDlgStatusNetwork>},
    {"CDlgStatusAccounts", &Create<CDlgStatusAccounts>},
    {"CDlgAutoProvision", &Create<CDlgAutoProvision>},
};

// Only WindowText changes, the colour in which a label draws its text; the rest of the palette is
// kept.
void WhiteText(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  w->setPalette(pal);
}

}  // namespace

const std::vector<const char*>& SetupDialogClassNames() {
  // Built from the table on the first call. The pointers refer to string literals and stay valid
  // for the whole run.
  static const std::vector<const char*> names = [] {
    std::vector<const char*> v;
    for (const Entry& e : kDialogs) v.push_back(e.name);
    return v;
  }();
  return names;
}

DialogCreateFunc SetupDialogCreator(std::size_t index) {
  // The ten rows answer to indexes 0 to 9; index 10 gives null, which RegisterDialog refuses.
  return index < sizeof kDialogs / sizeof kDialogs[0] ? kDialogs[index].create : nullptr;
}

// The title is kept as a pointer, so it must be a literal or outlive the form. No rows are added
// here, because a virtual call from this constructor would not reach the subclass's Load.
CDlgSetupForm::CDlgSetupForm(const char* className, const char* title, bool editable)
    : CBaseDialog(nullptr), m_pszTitle(title), m_bEditable(editable) {
  setObjectName(QString::fromLatin1(className));
}

// To be called once, after construction: the row count is not reset, so a second call would add
// the same rows again below the first set.
void CDlgSetupForm::Init() {
  Load();
  // Only a field that takes input gets the focus (a focused label paints its
  // text through a text document, past the style's translation).
  if (m_bEditable && !m_fields.empty()) setFocusProxy(m_fields.front());
}

QString CDlgSetupForm::Title() const { return Tr(m_pszTitle); }

QStringList CDlgSetupForm::SoftKeyTitles() const {
  // The position is the key index, so Save at index 3 has to agree with the test in OnSoftKey.
  return {Tr("Back"), QString(), QString(), m_bEditable ? Tr("Save") : QString()};
}

void CDlgSetupForm::OnSoftKey(int index) {
  if (index == 0) {
    CSetupScreen::GetInstance()->PopPage();
  } else if (index == 3 && m_bEditable) {
    // The values have to be read out before PopPage closes the form that holds the fields.
    Save();
    CSetupScreen::GetInstance()->PopPage();
  }
}

void CDlgSetupForm::Save() {
  if (!m_bEditable) return;
  Store();
  qyxTrace(2, "[Page] %s saved", objectName().toUtf8().constData());
  // Raised on every save of a network dialog, even when no value differs, and only after Store has
  // returned.
  if (IsNetworkDialog()) GetNetworkChangeObjectInstance()->SetNetworkChangeFlag(true);
}

// Uses the row count without raising it, so that the field added next lands on the same row.
// Labels span x 100 to 360, and fields 370 to 700.
QLabel* CDlgSetupForm::AddLabel(const char* label) {
  auto* l = new QLabel(Tr(label), this);
  setFontStyle(16, 50, l, false);
  WhiteText(l);
  l->setGeometry(100, kRowTop + m_nRows * kRowHeight, 260, kRowHeight - 6);
  return l;
}

// Completes a row and moves on to the next, so it has to follow AddLabel. Value labels of
// read-only rows are also kept in m_fields, which is why Init checks for an editable form before
// setting the focus.
void CDlgSetupForm::AddField(QWidget* field) {
  setFontStyle(16, 50, field, false);
  field->setGeometry(370, kRowTop + m_nRows * kRowHeight, 330, kRowHeight - 6);
  m_fields.push_back(field);
  ++m_nRows;
}

QLineEdit* CDlgSetupForm::AddEdit(const char* label, const QString& value, bool password) {
  AddLabel(label);
  auto* e = new QLineEdit(value, this);
  // This hides the characters on screen only; text() still returns the real password to Store.
  if (password) e->setEchoMode(QLineEdit::Password);
  AddField(e);
  return e;
}

QComboBox* CDlgSetupForm::AddCombo(const char* label, const QStringList& options, int index) {
  AddLabel(label);
  auto* c = new QComboBox(this);
  c->addItems(options);
  // Of two options, index 1 is kept, while 2 or -1 falls back to 0, so a bad setting does not
  // leave the combo blank.
  c->setCurrentIndex(index >= 0 && index < options.size() ? index : 0);
  AddField(c);
  return c;
}

QComboBox* CDlgSetupForm::AddSwitch(const char* label, bool on) {
  return AddCombo(label, {Tr("Off"), Tr("On")}, on ? 1 : 0);
}

QLabel* CDlgSetupForm::AddText(const char* label, const QString& value) {
  AddLabel(label);
  // Values are made when the dialog opens: translated at once.
  auto* t = new QLabel(GetLanguageHelper()->ParseLangText(value), this);
  WhiteText(t);
  AddField(t);
  return t;
}

// ---- The setup dialogs' network-change object ------------------------------------

CNetworkChangeObject* GetNetworkChangeObjectInstance() {
  // Made on first use and kept until the process ends, so the flag outlives the form that raised
  // it. Callers must not delete it.
  static CNetworkChangeObject object;
  return &object;
}
