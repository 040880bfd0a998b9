// The diagnostic output window.
#include "Glavin/outputwnd.h"

#include <QLabel>

// Shows text centred in a small top-level dialog. Callers reach the one instance through the qyx
// singleton holder, and the destructor tells that holder to forget the object, whichever way it is
// destroyed.
DlgOutPutWnd* DlgOutPutWnd::m_pInstance = nullptr;

DlgOutPutWnd::DlgOutPutWnd() : QDialog(nullptr, Qt::WindowFlags()) {
  setGeometry(300, 300, 300, 50);
  m_pLabel = new QLabel(this);
  m_pLabel->setGeometry(0, 0, 300, 50);
  m_pLabel->setAlignment(Qt::AlignCenter);
}

DlgOutPutWnd::~DlgOutPutWnd() { qyx::Singleton<DlgOutPutWnd>::Forget(this); }

DlgOutPutWnd* DlgOutPutWnd::GetInstance() { return qyx::Singleton<DlgOutPutWnd>::Get(); }

void DlgOutPutWnd::ReleaseInstance() { qyx::Singleton<DlgOutPutWnd>::Release(); }

void DlgOutPutWnd::SetText(const QString& strText) {
  if (m_pLabel != nullptr) m_pLabel->setText(strText);
}

void OutPutText(const QString&) {}
