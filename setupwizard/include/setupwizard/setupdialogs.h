#pragma once
// The ten setup dialogs (the setup dialog library's part in this process):
// forms over the reduced settings build. The network dialogs write their
// settings when saved and set the network-change flag (the zero-touch flow
// then reboots before provisioning); nothing is announced. The status
// dialogs only show. GUI thread only.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "setupwizard/dialogfactory.h"

class QComboBox;
class QLabel;
class QLineEdit;

class CDlgSetupForm : public CBaseDialog {
  Q_OBJECT

 public:
  CDlgSetupForm(const char* className, const char* title, bool editable);

  void Init() override;
  QString Title() const override;
  QStringList SoftKeyTitles() const override;
  void OnSoftKey(int index) override;
  // Writes the form's values (only for an editable form).
  void Save();
  bool IsEditable() const { return m_bEditable; }
  // The field widgets, in row order (tests).
  const std::vector<QWidget*>& Fields() const { return m_fields; }

 protected:
  // Fills the rows from the settings.
  virtual void Load() = 0;
  // Writes the settings from the rows.
  virtual void Store() {}
  // True for a network dialog (its save sets the network-change flag).
  virtual bool IsNetworkDialog() const { return false; }

  QLineEdit* AddEdit(const char* label, const QString& value, bool password = false);
  QComboBox* AddCombo(const char* label, const QStringList& options, int index);
  // An Off/On choice.
  QComboBox* AddSwitch(const char* label, bool on);
  QLabel* AddText(const char* label, const QString& value);

 private:
  QLabel* AddLabel(const char* label);
  void AddField(QWidget* field);

  const char* m_pszTitle;
  bool m_bEditable;
  int m_nRows = 0;
  std::vector<QWidget*> m_fields;
};

// The ten class names, in the order the setup program registers them.
const std::vector<const char*>& SetupDialogClassNames();
// The creator of each class (index as in SetupDialogClassNames).
DialogCreateFunc SetupDialogCreator(std::size_t index);
