// The pop-up dialog base and its count.
#include "Glavin/modaldialogbase.h"

#include "qyx/trace.h"

// Frameless, window-modal dialog base that counts the living dialogs in one shared static: the
// constructor raises it, the destructor lowers it and announces the result.
int CModalDialogBase::iModalDialogTotal = 0;

CModalDialogBase::CModalDialogBase(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint) {
  // Closing deletes the object, so it has to be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);
  setFocusPolicy(Qt::NoFocus);
  setObjectName(QStringLiteral("CModalDialogBase"));
  AddTotal();
}

CModalDialogBase::~CModalDialogBase() {
  ReduceTotal();
  // Sent after the decrement, so the last dialog reports 0.
  emit ModalDialogDestroy(iModalDialogTotal);
}

void CModalDialogBase::AddTotal() { ++iModalDialogTotal; }

void CModalDialogBase::ReduceTotal() {
  --iModalDialogTotal;
  qyxWarningMessage(iModalDialogTotal >= 0, "CModalDialog", 44, "iModalDialogTotal less than zero");
}

int CModalDialogBase::GetModalDialogTotal() { return iModalDialogTotal; }
