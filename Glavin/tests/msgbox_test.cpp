// The pop-up dialog count and the message boxes: geometry, buttons, exec()
// results by button, key, timer and lost activation. Real widgets offscreen.
#include "Glavin/msgbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "Glavin/languagehelper.h"
#include "Glavin/mystyle.h"
#include "Glavin/uipushbutton.h"
#include "qyx/trace.h"
#include "testkit/qt_app.h"

namespace {

// The count of open dialogs is shared by the whole process, so each test notes it at the start and
// must leave it the same. Boxes run through Exec delete themselves when they close; boxes that are
// only set up must be deleted by the test.
class MessageBox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(testkit::QtApp(), nullptr);
    QApplication::setStyle(new qMyStyle);
  }
  void SetUp() override {
    screen.resize(800, 480);
    screen.show();
    // The boxes close when they lose activation, so the tests set the active window themselves and
    // do not rely on a window manager.
    QApplication::setActiveWindow(&screen);
    total = CModalDialogBase::GetModalDialogTotal();
  }
  void TearDown() override {
    // Objects given to deleteLater wait for an event loop, and none is running here. The pending
    // deletions are sent by hand before the count is compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CModalDialogBase::GetModalDialogTotal(), total) << "every box went";
  }
  // Runs exec() on the box with the action done once it is open; the result.
  static int Exec(CDlgMessageBox* box, const std::function<void(CDlgMessageBox*)>& action) {
    // The QPointer turns null when the box is destroyed, so it can be asked after exec() when the
    // raw pointer may no longer be used.
    QPointer<CDlgMessageBox> guard(box);
    // exec() blocks, so the action is queued beforehand and runs inside the dialog's own event
    // loop. The action or the box's timer has to end the dialog, or this call does not return.
    QTimer::singleShot(0, [guard, action] {
      if (guard.isNull()) return;
      QApplication::setActiveWindow(guard.data());
      action(guard.data());
    });
    const int result = box->exec();
    EXPECT_TRUE(guard.isNull()) << "a closed box deletes itself";
    return result;
  }
  static std::vector<qUIPushButton*> Buttons(CDlgMessageBox* box) {
    // findChildren lists the buttons in the order they were added to the box, and the tests use
    // this to check which one was created first.
    const QList<qUIPushButton*> list = box->findChildren<qUIPushButton*>();
    return std::vector<qUIPushButton*>(list.begin(), list.end());
  }

  QWidget screen;
  int total = 0;
};

TEST(ModalDialogCount, CountsUpAndDownWithTheDestroySignal) {
  ASSERT_NE(testkit::QtApp(), nullptr);
  const int start = CModalDialogBase::GetModalDialogTotal();
  std::vector<int> destroyed;
  auto* a = new CModalDialogBase(nullptr);
  auto* b = new CModalDialogBase(nullptr);
  auto* c = new CModalDialogBase(nullptr);
  EXPECT_EQ(CModalDialogBase::GetModalDialogTotal(), start + 3) << "never shown, still counted";
  EXPECT_EQ(a->objectName(), "CModalDialogBase");
  EXPECT_TRUE(a->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(a->windowModality(), Qt::WindowModal);
  EXPECT_TRUE(a->windowFlags() & Qt::FramelessWindowHint);
  // The signal is sent while the box is being destroyed and carries the count after that box has
  // been taken off, hence start + 2, start + 1 and start.
  for (CModalDialogBase* d : {a, b, c})
    QObject::connect(d, &CModalDialogBase::ModalDialogDestroy,
                     [&destroyed](int n) { destroyed.push_back(n); });
  delete a;
  delete b;
  delete c;
  EXPECT_EQ(destroyed, (std::vector<int>{start + 2, start + 1, start}));

  qyx::TraceClear();
  // The loop runs start + 1 times, one step further than the count allows. From 0 it is a single
  // call that ends at -1: the count is not held at zero, and only that last step warns.
  for (int i = 0; i <= start; ++i) CModalDialogBase::ReduceTotal();
  EXPECT_EQ(CModalDialogBase::GetModalDialogTotal(), -1);
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Warning, "iModalDialogTotal less than zero"), 1u);
  bool fromFile = false;
  for (const qyx::TraceRecord& r : qyx::TraceSnapshot())
    if (r.text.find("less than zero") != std::string::npos)
      fromFile = r.file == "CModalDialog" && r.line == 44;
  EXPECT_TRUE(fromFile);
  // A new box counts up from -1 to 0 and its deletion goes back to -1. The start + 1 calls to
  // AddTotal below then restore the value other tests rely on.
  auto* d = new CModalDialogBase(nullptr);
  EXPECT_EQ(CModalDialogBase::GetModalDialogTotal(), 0);
  delete d;
  for (int i = 0; i <= start; ++i) CModalDialogBase::AddTotal();
  EXPECT_EQ(CModalDialogBase::GetModalDialogTotal(), start);
}

TEST_F(MessageBox, GeometryAndButtonsOfEachKind) {
  struct Case {
    MSGBOX_TYPE type;
    QRect rect;
    std::vector<QString> names;
    std::vector<QRect> rects;
  };
  // The boxes are centred on the 800 by 480 screen: x is (800 - 480) / 2 = 160, and y is (480 -
  // 150) / 2 = 165 for a note or (480 - 200) / 2 = 140 for a box with buttons. Cancel ends 8 px
  // from the right edge, 362 + 110 = 472 of 480, as OK starts 8 px from the left.
  const Case cases[] = {
      {MSGBOX_NOTE, QRect(160, 165, 480, 150), {}, {}},
      {MSGBOX_CANCEL, QRect(160, 140, 480, 200), {"btnCancel"}, {QRect(362, 155, 110, 40)}},
      {MSGBOX_OK_CANCEL,
       QRect(160, 140, 480, 200),
       {"btnOk", "btnCancel"},
       {QRect(8, 155, 110, 40), QRect(362, 155, 110, 40)}},
  };
  for (const Case& c : cases) {
    auto* box = new CDlgMessageBox(&screen);
    EXPECT_EQ(box->objectName(), "CDlgMessageBox");
    EXPECT_EQ(box->MessageBoxType(), MSGBOX_NOTE) << "a box starts as a note";
    box->SetMessageBoxType("Title", "Text", c.type, nullptr, 0);
    EXPECT_EQ(box->MessageBoxType(), c.type);
    EXPECT_EQ(box->geometry(), c.rect);
    EXPECT_EQ(box->TitleLabel()->text(), "Title");
    EXPECT_EQ(box->TextLabel()->text(), "Text");
    EXPECT_EQ(box->TextLabel()->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(box->TextLabel()->wordWrap());
    // A palette keeps its colours per state, so white has to be set for the inactive state as
    // well, and for disabled buttons below.
    EXPECT_EQ(box->TitleLabel()->palette().color(QPalette::Inactive, QPalette::WindowText),
              QColor(Qt::white));
    EXPECT_EQ(box->CloseTimer(), nullptr) << "timeout 0: no timer";
    const std::vector<qUIPushButton*> buttons = Buttons(box);
    ASSERT_EQ(buttons.size(), c.names.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->objectName(), c.names[i]);
      EXPECT_EQ(buttons[i]->geometry(), c.rects[i]);
      EXPECT_EQ(buttons[i]->m_strNormalImage, "/phone/resource/theme/default/image/button/btn_note.png");
      EXPECT_EQ(buttons[i]->m_strPressedImage,
                "/phone/resource/theme/default/image/button/btn_note_press.png");
      EXPECT_EQ(buttons[i]->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::white));
    }
    if (c.type == MSGBOX_OK_CANCEL) {
      EXPECT_EQ(box->OkButton()->text(), GetLanguageHelper()->TranslateText("OK"));
      EXPECT_EQ(box->CancelButton()->text(), GetLanguageHelper()->TranslateText("Cancel"));
    }
    // This box was not run or closed, so nothing else deletes it.
    delete box;
  }
  auto* odd = new CDlgMessageBox(&screen);
  // A kind outside the enum is stored as given and gets the size of a note, but no buttons. The
  // close timer is not made either, although a timeout of 3000 is passed.
  odd->SetMessageBoxType("T", "X", static_cast<MSGBOX_TYPE>(7), nullptr, 3000);
  EXPECT_EQ(odd->MessageBoxType(), 7);
  EXPECT_EQ(odd->size(), QSize(480, 150));
  EXPECT_TRUE(Buttons(odd).empty());
  EXPECT_EQ(odd->CloseTimer(), nullptr);
  delete odd;
}

TEST_F(MessageBox, ANoteClosesItselfWithZero) {
  auto* box = new CDlgMessageBox(&screen);
  box->SetMessageBoxType("Note", "Saved", MSGBOX_NOTE, nullptr, 3000);
  ASSERT_NE(box->CloseTimer(), nullptr);
  EXPECT_TRUE(box->CloseTimer()->isSingleShot());
  EXPECT_EQ(box->CloseTimer()->interval(), 3000);
  EXPECT_EQ(Exec(box,
                 [](CDlgMessageBox* b) {
                   EXPECT_TRUE(b->isVisible());
                   EXPECT_TRUE(b->CloseTimer()->isActive());
                   // Firing the signal by hand takes the same path as the real timer without a
                   // wait of three seconds.
                   QMetaObject::invokeMethod(b->CloseTimer(), "timeout");
                 }),
            0);
  // A real, short period.
  auto* quick = new CDlgMessageBox(&screen);
  quick->SetMessageBoxType("Note", "Saved", MSGBOX_NOTE, nullptr, 30);
  // The action does nothing, so only the 30 ms timer can end this exec().
  EXPECT_EQ(Exec(quick, [](CDlgMessageBox*) {}), 0);
}

TEST_F(MessageBox, ReturnAcceptsOnlyAnOkCancelBoxEscapeClosesNothing) {
  auto* box = new CDlgMessageBox(&screen);
  box->SetMessageBoxType("Q", "Delete?", MSGBOX_OK_CANCEL, nullptr, 0);
  EXPECT_EQ(Exec(box,
                 [](CDlgMessageBox* b) {
                   // Escape is tried first, while the box must stay open. The result of 1 then
                   // belongs to Return, which has the same effect as the OK button.
                   QTest::keyClick(b, Qt::Key_Escape);
                   EXPECT_TRUE(b->isVisible()) << "Escape closes nothing";
                   QTest::keyClick(b, Qt::Key_Return);
                 }),
            1);
  for (MSGBOX_TYPE type : {MSGBOX_NOTE, MSGBOX_CANCEL}) {
    auto* other = new CDlgMessageBox(&screen);
    other->SetMessageBoxType("Q", "Text", type, nullptr, 0);
    EXPECT_EQ(Exec(other,
                   [](CDlgMessageBox* b) {
                     QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                     // sendEvent returns true when the key was handled, so the box takes Return
                     // for itself even where it does nothing with it.
                     EXPECT_TRUE(QApplication::sendEvent(b, &ret)) << "consumed";
                     QTest::keyClick(b, Qt::Key_Return);
                     QTest::keyClick(b, Qt::Key_Escape);
                     EXPECT_TRUE(b->isVisible());
                     // No other way of closing tested here gives 7, so getting it back shows that
                     // neither key had ended the dialog before.
                     b->done(7);
                   }),
              7);
  }
  // Set up by the direct call, the box is still a note: Return does nothing.
  auto* direct = new CDlgMessageBox(&screen);
  // The direct call builds both buttons but leaves the stored kind at MSGBOX_NOTE. Return goes by
  // that kind and not by the buttons present, so only a click on OK gives 1.
  direct->SetdlgMessageBoxOkCancel("Q", "Text", nullptr, 0);
  EXPECT_EQ(Exec(direct,
                 [](CDlgMessageBox* b) {
                   QTest::keyClick(b, Qt::Key_Return);
                   EXPECT_TRUE(b->isVisible());
                   QTest::mouseClick(b->OkButton(), Qt::LeftButton);
                 }),
            1);
}

TEST_F(MessageBox, ButtonsAndLostActivation) {
  auto* ok = new CDlgMessageBox(&screen);
  ok->SetMessageBoxType("Q", "Text", MSGBOX_OK_CANCEL, nullptr, 0);
  EXPECT_EQ(Exec(ok, [](CDlgMessageBox* b) { QTest::mouseClick(b->OkButton(), Qt::LeftButton); }), 1);
  auto* cancel = new CDlgMessageBox(&screen);
  cancel->SetMessageBoxType("Q", "Text", MSGBOX_OK_CANCEL, nullptr, 0);
  EXPECT_EQ(Exec(cancel, [](CDlgMessageBox* b) { QTest::mouseClick(b->CancelButton(), Qt::LeftButton); }), 0);
  QWidget elsewhere;
  elsewhere.show();
  auto* lost = new CDlgMessageBox(&screen);
  lost->SetMessageBoxType("Q", "Text", MSGBOX_CANCEL, nullptr, 0);
  EXPECT_EQ(Exec(lost,
                 [&elsewhere](CDlgMessageBox* b) {
                   // The box must be active before the other window takes over, or there would be
                   // no activation to lose. Closing this way gives 2, distinct from 1 for OK and 0
                   // for Cancel.
                   ASSERT_EQ(QApplication::activeWindow(), b);
                   QApplication::setActiveWindow(&elsewhere);
                 }),
            2);
}

TEST_F(MessageBox, SwitchingKindsReusesOrCreatesButtons) {
  auto* box = new CDlgMessageBox(&screen);
  box->SetMessageBoxType("Title", "Text", MSGBOX_OK_CANCEL, nullptr, 0);
  // The two addresses are kept to show that later switches hide and show these same buttons.
  qUIPushButton* okButton = box->OkButton();
  qUIPushButton* cancelButton = box->CancelButton();
  box->show();
  // Switching to a note hides the buttons without deleting them, and the title stays as it was.
  box->ResetMessageBoxType(MSGBOX_NOTE, "Now a note");
  EXPECT_EQ(box->MessageBoxType(), MSGBOX_NOTE);
  EXPECT_EQ(box->geometry(), QRect(160, 165, 480, 150));
  EXPECT_TRUE(okButton->isHidden());
  EXPECT_TRUE(cancelButton->isHidden());
  EXPECT_EQ(box->TitleLabel()->text(), "Title");
  EXPECT_EQ(GetLanguageHelper()->ParseLangText(box->TextLabel()->text()), "Now a note");
  // Here the text is stored as a translation marker, whereas SetMessageBoxType shows the text it
  // is given unchanged.
  EXPECT_EQ(box->TextLabel()->text(), GetLanguageHelper()->TranslateText("Now a note"));
  box->ResetMessageBoxType(MSGBOX_CANCEL, "Cancel only");
  EXPECT_TRUE(okButton->isHidden());
  EXPECT_FALSE(cancelButton->isHidden());
  box->ResetMessageBoxType(MSGBOX_OK_CANCEL, "Both");
  EXPECT_EQ(box->geometry(), QRect(160, 140, 480, 200));
  // The same two objects in the same order: nothing was created a second time.
  EXPECT_EQ(Buttons(box), (std::vector<qUIPushButton*>{okButton, cancelButton}));
  EXPECT_FALSE(okButton->isHidden());
  EXPECT_FALSE(cancelButton->isHidden());
  // An unknown kind still replaces the text.
  box->ResetMessageBoxType(static_cast<MSGBOX_TYPE>(9), "Any");
  EXPECT_EQ(GetLanguageHelper()->ParseLangText(box->TextLabel()->text()), "Any");
  delete box;

  auto* note = new CDlgMessageBox(&screen);
  note->SetMessageBoxType("Title", "Text", MSGBOX_NOTE, nullptr, 0);
  EXPECT_TRUE(Buttons(note).empty());
  // A box that began as a note has no buttons to show again, so the switch creates them, Cancel
  // first. SetMessageBoxType creates OK first, so the child order depends on the way taken.
  note->ResetMessageBoxType(MSGBOX_OK_CANCEL, "Sure?");
  const std::vector<qUIPushButton*> created = Buttons(note);
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[0]->objectName(), "btnCancel") << "Cancel first";
  EXPECT_EQ(created[1]->objectName(), "btnOk");
  EXPECT_EQ(note->OkButton(), created[1]);
  EXPECT_EQ(note->CancelButton(), created[0]);
  // ResetMessageBoxType stores the new kind as well, so Return accepts here, unlike after the
  // direct SetdlgMessageBoxOkCancel call.
  EXPECT_EQ(Exec(note, [](CDlgMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }), 1);
}

TEST_F(MessageBox, VoiceMailConnectsOrCancels) {
  for (bool connectIt : {true, false}) {
    auto* box = new CDlgVoiceMailMessageBox(&screen);
    box->SetVoiceMailMessageBox("Voice mail", "2 new", nullptr, 0);
    EXPECT_EQ(box->geometry(), QRect(160, 140, 480, 200));
    ASSERT_NE(box->OkButton(), nullptr) << "kept in the members";
    ASSERT_NE(box->CancelButton(), nullptr);
    // Connect is the OK button with another label, so it closes the box with 1 as OK does.
    EXPECT_EQ(box->OkButton()->text(), GetLanguageHelper()->TranslateText("Connect"));
    // The new text is shown as given, with no marker around it.
    box->SetVoiceMailText("3 new");
    EXPECT_EQ(box->TextLabel()->text(), "3 new");
    // The target is picked before exec() because the action receives a plain CDlgMessageBox and
    // has no need to know which button is meant.
    qUIPushButton* target = connectIt ? box->OkButton() : box->CancelButton();
    EXPECT_EQ(Exec(box, [target](CDlgMessageBox*) { QTest::mouseClick(target, Qt::LeftButton); }),
              connectIt ? 1 : 0);
  }
  // A later switch reuses the two buttons.
  auto* box = new CDlgVoiceMailMessageBox(&screen);
  box->SetVoiceMailMessageBox("Voice mail", "2 new", nullptr, 0);
  qUIPushButton* connectButton = box->OkButton();
  box->ResetMessageBoxType(MSGBOX_NOTE, "x");
  box->ResetMessageBoxType(MSGBOX_OK_CANCEL, "y");
  // The buttons were kept in the members and only hidden by the note, so the count stays at 2 and
  // the OK button is still the Connect button made at the start.
  EXPECT_EQ(Buttons(box).size(), 2u);
  EXPECT_EQ(box->OkButton(), connectButton);
  delete box;
}

}  // namespace
