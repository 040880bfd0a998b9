#pragma once
// The page layer's dialog factory and base page of the setup program: every
// page it shows (zero-touch pages, menu pages, setup dialogs) is a
// CBaseDialog made by name through the factory and shown in the main
// window's page area. GUI thread only.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

class CBaseDialog : public QWidget {
  Q_OBJECT

 public:
  explicit CBaseDialog(QWidget* parent);
  ~CBaseDialog() override;

  // The page's name (the page or dialog name, or the menu page's click
  // action); set by whoever opens it.
  const std::string& PageName() const { return m_strName; }
  void SetPageName(const std::string& name) { m_strName = name; }
  // Builds the page's contents; called once, after the name is set.
  virtual void Init() {}
  // The titles of the four soft keys (F1 to F4) while the page is on top;
  // an empty title is an inert key.
  virtual QStringList SoftKeyTitles() const { return QStringList(); }
  // A soft key pressed (0 to 3) while the page is on top.
  virtual void OnSoftKey(int index) {}
  // The title shown above the page.
  virtual QString Title() const { return QString(); }
  // True for a page of the zero-touch page library.
  virtual bool IsZeroPage() const { return false; }

 private:
  std::string m_strName;
};

typedef CBaseDialog* (*DialogCreateFunc)();

class CDialogFactory {
 public:
  // Registers (or replaces) the creator of a class name; a null creator or
  // an empty name is refused.
  static bool RegisterDialog(const std::string& name, CBaseDialog* (*create)());
  // A new page of the class, or null for a class nobody registered.
  static CBaseDialog* CreateDialog(const std::string& name);
  // The class names in registration order (a replaced one keeps its place).
  static std::vector<std::string> RegisteredNames();
  static void Clear();
};
