#pragma once
// Base of the phone's pop-up dialogs: frameless, window-modal, deleted when
// closed, and counted process-wide so that other code can ask whether a
// pop-up is open and learn when one goes. GUI thread only.
#include <QDialog>

class CModalDialogBase : public QDialog {
  Q_OBJECT

 public:
  explicit CModalDialogBase(QWidget* parent);
  // Counts down, then emits ModalDialogDestroy with the new count (during
  // destruction: a receiver must not use the dialog).
  ~CModalDialogBase() override;

  static void AddTotal();
  // A count below 0 is reported and kept.
  static void ReduceTotal();
  static int GetModalDialogTotal();

 signals:
  void ModalDialogDestroy(int iModalDialogTotal);

 private:
  static int iModalDialogTotal;
};
