// The diagnostic output window.
#include "Glavin/outputwnd.h"

#include <QLabel>

DlgOutPutWnd* DlgOutPutWnd::m_pInstance = nullptr;

DlgOutPutWnd::DlgOutPutWnd() : QDialog(nullptr, Qt::WindowFlags()) {
  setGeometry(300, 300, 300, 50);
  m_pLabel = new QLabel(this);
  m_pLabel->setGeometry(0, 0, 300, 50);
  m_pLabel->setAlignment(Qt::AlignCenter);
}

DlgOutPutWnd::~DlgOutPutWnd() {
  if (m_pInstance == this) m_pInstance = nullptr;
}

DlgOutPutWnd* DlgOutPutWnd::GetInstance() {
  if (m_pInstance == nullptr) m_pInstance = new DlgOutPutWnd;
  return m_pInstance;
}

void DlgOutPutWnd::ReleaseInstance() {
  DlgOutPutWnd* instance = m_pInstance;
  m_pInstance = nullptr;
  delete instance;
}

void DlgOutPutWnd::SetText(const QString& strText) {
  if (m_pLabel != nullptr) m_pLabel->setText(strText);
}

void OutPutText(const QString&) {}
