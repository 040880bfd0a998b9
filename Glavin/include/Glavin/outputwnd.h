#pragma once
// A small singleton window showing one line of text in the middle of the
// screen, for diagnostic output; the caller shows it. OutPutText has no
// effect. GUI thread only.
#include <QDialog>
#include <QString>

#include "qyx/singleton.h"

class QLabel;

class DlgOutPutWnd : public QDialog {
 public:
  DlgOutPutWnd();
  // A window deleted directly is forgotten too.
  ~DlgOutPutWnd() override;

  static DlgOutPutWnd* GetInstance();
  static void ReleaseInstance();
  void SetText(const QString& strText);

  QLabel* Label() const { return m_pLabel; }

 private:
  QLabel* m_pLabel = nullptr;
  static DlgOutPutWnd* m_pInstance;
  friend class qyx::Singleton<DlgOutPutWnd>;
  static constexpr auto kSingletonMirror = &m_pInstance;
};

void OutPutText(const QString& text);
