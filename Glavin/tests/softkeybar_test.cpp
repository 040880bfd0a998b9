// The soft-key bar: records on four keys, "More" paging, F1-F4 through the
// bar's event filter, the records' connections. Real widgets offscreen.
#include "Glavin/softkeybar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "Glavin/mystyle.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "testkit/qt_app.h"

// Receives soft-key clicks as a screen does: the record itself.
class KeyReceiver : public QObject {
  Q_OBJECT

 public:
  // Holds the clicked records in order of arrival, without owning them. Tests compare pointers, so
  // two records with the same title would still be told apart.
  std::vector<qSoftButton*> clicks;

 public slots:
  // Connected by its text through SLOT(), so the name and parameter type must stay exactly as the
  // tests spell them; a mismatch fails at run time, not when compiling.
  void OnKey(qSoftButton* record) { clicks.push_back(record); }
};

namespace {

// Fixture with an 800x480 screen and a bar along its bottom edge. Records made by Record() go to
// the bar, taps and key events go to its four keys, and the receiver notes which record came out.
// The screen is the bar's parent and frees it unless a test deletes it first.
class SoftKeyBar : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(testkit::QtApp(), nullptr);
    QApplication::setStyle(new qMyStyle);
    // The signal spy needs the pointer type registered by name to record the argument of
    // clicked(qSoftButton*).
    qRegisterMetaType<qSoftButton*>("qSoftButton*");
  }
  void SetUp() override {
    screen.resize(800, 480);
    bar = new qSoftKeyBar(&screen);
    bar->setGeometry(0, 430, 800, 50);
    // The bar sees the screen's events before the screen does, which is how F1 to F4 reach the
    // keys without having the focus.
    screen.installEventFilter(bar);
    screen.show();
    // The bar handles hardware keys only while its screen is the active window, so the key tests
    // depend on this.
    QApplication::setActiveWindow(&screen);
  }
  qSoftButton* Record(const char* title) {
    // The caller gets an unowned record; storing it in the bar passes it on. Name and title are
    // the same text.
    auto* r = new qSoftButton(QString::fromLatin1(title), &receiver, SLOT(OnKey(qSoftButton*)));
    r->m_strName = QString::fromLatin1(title);
    return r;
  }
  // The titles on the four keys (empty for an empty key).
  std::vector<QString> Titles() const {
    std::vector<QString> t;
    t.reserve(4);
    for (int i = 0; i < 4; ++i) t.push_back(bar->Item(i)->text());
    return t;
  }
  void Tap(int position) {
    QTest::mouseClick(bar->Item(position), Qt::LeftButton, Qt::NoModifier, QPoint(90, 25));
  }
  // Sends the key event to the receiver through the filters; true when the
  // bar consumed it.
  bool Send(QEvent::Type type, int key, bool autoRepeat, QObject* to = nullptr) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    // Calling the filter directly exposes its return value, which the event loop would hide. False
    // means that Qt would pass the event on to its receiver.
    return bar->eventFilter(to != nullptr ? to : &screen, &event);
  }

  QWidget screen;
  qSoftKeyBar* bar = nullptr;
  KeyReceiver receiver;
};

TEST_F(SoftKeyBar, ConstructionGeometryAndAppearance) {
  EXPECT_EQ(bar->objectName(), "softkeybar");
  for (int i = 0; i < 4; ++i) {
    qButtonItem* key = bar->Item(i);
    EXPECT_EQ(key->parent(), bar);
    EXPECT_EQ(key->objectName(), "qSoftkeyButton");
    // Four keys share 800 pixels at 200 each, with 6 pixels free on either side of a key: key 1
    // covers columns 206 to 393.
    EXPECT_EQ(key->geometry(), QRect(i * 200 + 6, 0, 188, 50));
    EXPECT_EQ(key->text(), "");
    EXPECT_EQ(key->m_pSoftButton, nullptr);
    EXPECT_EQ(key->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(key->isFlat());
    EXPECT_TRUE(key->font().bold());
    EXPECT_EQ(key->m_strNormalImage, "/phone/resource/theme/default/image/button/btn_softkey.png");
    EXPECT_EQ(key->m_strPressedImage, "/phone/resource/theme/default/image/button/btn_softkey_press.png");
    EXPECT_EQ(key->m_strDisabledImage, key->m_strNormalImage);
    EXPECT_EQ(key->palette().color(QPalette::Active, QPalette::ButtonText), QColor(255, 255, 255));
    EXPECT_EQ(key->palette().color(QPalette::Inactive, QPalette::ButtonText), QColor(255, 255, 255));
    EXPECT_EQ(key->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(0, 0, 0));
  }
  EXPECT_EQ(bar->MoreButton()->m_strTitle, "More");
  EXPECT_EQ(bar->MoreButton()->m_pReceiver, bar);
  // The leading "1" is what Qt's SLOT() macro puts before a slot's signature.
  EXPECT_EQ(bar->MoreButton()->m_strSlot, "1OnButtonMore()");
}

TEST_F(SoftKeyBar, FourRecordsShowInOrderWithoutMore) {
  qSoftButton* r[4];
  for (int i = 0; i < 4; ++i) r[i] = bar->AddButton(Record(QString("K%1").arg(i).toLatin1()));
  EXPECT_EQ(Titles(), (std::vector<QString>{"K0", "K1", "K2", "K3"}));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bar->Item(i)->m_pSoftButton, r[i]);
    // Record and key point at each other while the record is shown; both directions have to agree
    // for taps and later changes to find their target.
    EXPECT_EQ(r[i]->m_pButton, bar->Item(i));
  }
  Tap(3);
  ASSERT_EQ(receiver.clicks.size(), 1u);
  EXPECT_EQ(receiver.clicks[0], r[3]);
  EXPECT_EQ(bar->PageStart(), 0);
}

// Up to four records fill the keys. From the fifth on, the last key becomes "More" and a page
// holds three records: seven records start pages at 0, 3 and 6, and the next tap returns to 0. Six
// records make two full pages, with no empty third one.
TEST_F(SoftKeyBar, MorePagesThroughTheRecordsThreeAtATime) {
  struct Case {
    int records;
    std::vector<std::vector<QString>> pages;  // then back to the first
  };
  const std::vector<Case> cases = {
      {5, {{"K0", "K1", "K2", "More"}, {"K3", "K4", "", "More"}}},
      {7, {{"K0", "K1", "K2", "More"}, {"K3", "K4", "K5", "More"}, {"K6", "", "", "More"}}},
      {6, {{"K0", "K1", "K2", "More"}, {"K3", "K4", "K5", "More"}}},
  };
  for (const Case& c : cases) {
    // A fresh bar per case, so that neither records nor the page position carry over. Deleting the
    // old one also removes it from the screen and from its event filters.
    delete bar;
    bar = new qSoftKeyBar(&screen);
    // A child created after its parent was shown stays hidden until it is shown itself.
    bar->show();
    receiver.clicks.clear();
    for (int i = 0; i < c.records; ++i) bar->AddButton(Record(QString("K%1").arg(i).toLatin1()));
    for (const auto& page : c.pages) {
      EXPECT_EQ(Titles(), page) << c.records << " records";
      Tap(3);  // "More" by touch
    }
    EXPECT_EQ(Titles(), c.pages[0]) << "back on the first page";
    EXPECT_TRUE(receiver.clicks.empty()) << "More reaches no screen";
    // A key of the first page still reaches its record.
    Tap(1);
    ASSERT_EQ(receiver.clicks.size(), 1u);
    EXPECT_EQ(receiver.clicks[0], bar->GetButtonByIndex(1));
  }
}

TEST_F(SoftKeyBar, SetButtonOnAnEmptyListLeavesEarlierKeysEmptyAndInert) {
  qSoftButton* r = bar->SetButton(2, Record("Third"));
  EXPECT_EQ(bar->GetButtonByIndex(0), nullptr);
  EXPECT_EQ(bar->GetButtonByIndex(1), nullptr);
  EXPECT_EQ(bar->GetButtonByIndex(2), r);
  EXPECT_EQ(bar->GetButtonByIndex(3), nullptr);
  EXPECT_EQ(bar->GetButtonByIndex(-1), nullptr);
  EXPECT_EQ(Titles(), (std::vector<QString>{"", "", "Third", ""}));
  // The spy sits on the key itself: a key without a record must not even emit the signal, not
  // merely fail to reach a receiver.
  QSignalSpy key0(bar->Item(0), SIGNAL(clicked(qSoftButton*)));
  Tap(0);
  Tap(1);
  EXPECT_EQ(key0.count(), 0);
  EXPECT_TRUE(receiver.clicks.empty());
  EXPECT_TRUE(bar->Item(0)->isVisible()) << "an empty key stays visible";
  Tap(2);
  ASSERT_EQ(receiver.clicks.size(), 1u);
  EXPECT_EQ(receiver.clicks[0], r);
  qSoftButton unstored("x", nullptr, nullptr);
  // A negative index returns the record but does not store it, so the bar must not take ownership.
  // That matters here because the record lives on the stack.
  EXPECT_EQ(bar->SetButton(-1, &unstored), &unstored);
  EXPECT_EQ(bar->GetButtonByIndex(3), nullptr) << "a negative index stores nothing";
}

TEST_F(SoftKeyBar, SetButtonByTextFillsOrCreatesTheRecord) {
  KeyReceiver other;
  qSoftButton* a = bar->SetButton(1, "dial", "Dial", &receiver, SLOT(OnKey(qSoftButton*)));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_strName, "dial");
  EXPECT_EQ(bar->GetButtonByName("dial"), a);
  EXPECT_EQ(bar->GetButtonByName(""), nullptr);
  EXPECT_EQ(bar->GetButtonByName(nullptr), nullptr);
  EXPECT_EQ(bar->GetButtonByName("none"), nullptr);
  EXPECT_EQ(bar->Item(1)->text(), "Dial");
  // Filling the same index again reuses the record and moves its connection.
  qSoftButton* b = bar->SetButton(1, "send", QString("Send"), &other, SLOT(OnKey(qSoftButton*)));
  // The record is filled again rather than replaced, so pointers held from the first call stay
  // valid. Its old connection must go, or the tap below would reach both receivers.
  EXPECT_EQ(b, a);
  EXPECT_EQ(bar->Item(1)->text(), "Send");
  Tap(1);
  EXPECT_TRUE(receiver.clicks.empty());
  ASSERT_EQ(other.clicks.size(), 1u);
  // With a negative index this form has no record to return and gives null, unlike the form that
  // is handed one.
  EXPECT_EQ(bar->SetButton(-1, "x", "x", &receiver, SLOT(OnKey(qSoftButton*))), nullptr);
}

TEST_F(SoftKeyBar, HardwareKeysClickTheirKeysOnlyWhenPressedByThem) {
  for (int i = 0; i < 4; ++i) bar->AddButton(Record(QString("K%1").arg(i).toLatin1()));
  // Without an active screen the key events would be ignored and the checks below would fail for
  // another reason.
  ASSERT_EQ(QApplication::activeWindow(), &screen);

  // F2 pressed and released through the event loop clicks key 1 once.
  QTest::keyPress(&screen, Qt::Key_F2);
  EXPECT_TRUE(bar->Item(1)->isDown());
  EXPECT_TRUE(receiver.clicks.empty()) << "a press clicks nothing";
  QTest::keyRelease(&screen, Qt::Key_F2);
  ASSERT_EQ(receiver.clicks.size(), 1u);
  EXPECT_EQ(receiver.clicks[0], bar->GetButtonByIndex(1));
  EXPECT_FALSE(bar->Item(1)->isDown());

  // A child of the screen is the screen's too.
  QWidget child(&screen);
  EXPECT_TRUE(Send(QEvent::KeyPress, Qt::Key_F4, false, &child));
  EXPECT_TRUE(Send(QEvent::KeyRelease, Qt::Key_F4, false, &child));
  ASSERT_EQ(receiver.clicks.size(), 2u);
  EXPECT_EQ(receiver.clicks[1], bar->GetButtonByIndex(3));

  // Auto-repeat: neither press nor release is consumed, nothing clicks.
  receiver.clicks.clear();
  EXPECT_FALSE(Send(QEvent::KeyPress, Qt::Key_F2, true));
  // A repeated press must leave the key up; otherwise the release that follows could count as a
  // click.
  EXPECT_FALSE(bar->Item(1)->isDown());
  EXPECT_FALSE(Send(QEvent::KeyRelease, Qt::Key_F2, true));
  EXPECT_TRUE(receiver.clicks.empty());

  // F3 released without a press: consumed, no click.
  EXPECT_TRUE(Send(QEvent::KeyRelease, Qt::Key_F3, false));
  EXPECT_TRUE(receiver.clicks.empty());

  // Other keys and other events pass; a widget outside the screen too.
  EXPECT_FALSE(Send(QEvent::KeyPress, Qt::Key_F5, false));
  EXPECT_FALSE(Send(QEvent::KeyPress, Qt::Key_1, false));
  QWidget stranger;
  // A top-level widget with no parent does not belong to the bar's screen, so even F1 passes
  // through it untouched.
  EXPECT_FALSE(Send(QEvent::KeyPress, Qt::Key_F1, false, &stranger));
  EXPECT_FALSE(bar->Item(0)->isDown());
  QEvent other(QEvent::Show);
  EXPECT_FALSE(bar->eventFilter(&screen, &other));
}

TEST_F(SoftKeyBar, AKeyHeldWhileTheScreenIsNotActiveComesUpWithoutAClick) {
  for (int i = 0; i < 4; ++i) bar->AddButton(Record(QString("K%1").arg(i).toLatin1()));
  EXPECT_TRUE(Send(QEvent::KeyPress, Qt::Key_F1, false));
  ASSERT_TRUE(bar->Item(0)->isDown());
  QWidget popup;
  popup.show();
  QApplication::setActiveWindow(&popup);
  ASSERT_NE(QApplication::activeWindow(), &screen);
  EXPECT_FALSE(Send(QEvent::KeyPress, Qt::Key_F2, false)) << "inactive screen: not handled";
  // The release is not consumed, yet the key must still come up without a click. Otherwise a key
  // pressed before the popup appeared would stay down.
  EXPECT_FALSE(Send(QEvent::KeyRelease, Qt::Key_F1, false));
  EXPECT_FALSE(bar->Item(0)->isDown());
  EXPECT_TRUE(receiver.clicks.empty());

  // The same with the bar hidden, for a key held by touch.
  QApplication::setActiveWindow(&screen);
  // Sets the down state directly, as a finger on the key would, with no hardware press before it.
  bar->Item(2)->setDown(true);
  bar->hide();
  EXPECT_FALSE(Send(QEvent::KeyRelease, Qt::Key_F3, false));
  EXPECT_FALSE(bar->Item(2)->isDown());
  EXPECT_TRUE(receiver.clicks.empty());
  // A key held by touch is clicked by its hardware key's release.
  bar->show();
  bar->Item(2)->setDown(true);
  EXPECT_TRUE(Send(QEvent::KeyRelease, Qt::Key_F3, false));
  ASSERT_EQ(receiver.clicks.size(), 1u);
  EXPECT_EQ(receiver.clicks[0], bar->GetButtonByIndex(2));
}

TEST_F(SoftKeyBar, ARecordNoLongerShownReachesNoKey) {
  KeyReceiver other;
  std::vector<qSoftButton*> r;
  r.reserve(5);
  for (int i = 0; i < 5; ++i) r.push_back(bar->AddButton(Record(QString("K%1").arg(i).toLatin1())));
  Tap(3);  // page 2: K3, K4, empty, More
  ASSERT_EQ(Titles(), (std::vector<QString>{"K3", "K4", "", "More"}));
  // Leaving the page cuts the link from the record to its key. Key 0 now shows K3, so a change to
  // K0 must be stored in the record and not drawn on that key.
  EXPECT_EQ(r[0]->m_pButton, nullptr);
  r[0]->SetTitle("Changed");
  r[1]->ShowButton(false);
  r[2]->ConnectTo(&other, SLOT(OnKey(qSoftButton*)));
  EXPECT_EQ(Titles(), (std::vector<QString>{"K3", "K4", "", "More"}));
  EXPECT_TRUE(bar->Item(1)->isVisible());
  Tap(0);
  Tap(1);
  // Key 2 is empty on this page, although K2 was on it before and has just been connected
  // elsewhere. A tap must not use that connection.
  Tap(2);
  ASSERT_EQ(receiver.clicks.size(), 2u);
  EXPECT_EQ(receiver.clicks[0], r[3]);
  EXPECT_EQ(receiver.clicks[1], r[4]);
  EXPECT_TRUE(other.clicks.empty());
  // Back on page 1 the records show what was stored.
  Tap(3);
  EXPECT_EQ(Titles(), (std::vector<QString>{"Changed", "K1", "K2", "More"}));
  Tap(2);
  // The receiver set while K2 was off the page takes effect once K2 is shown again, and the
  // earlier receiver gets nothing.
  ASSERT_EQ(other.clicks.size(), 1u);
  EXPECT_EQ(other.clicks[0], r[2]);
  EXPECT_EQ(receiver.clicks.size(), 2u);
}

TEST_F(SoftKeyBar, ShownRecordsRetitleHideAndReconnectTheirKey) {
  KeyReceiver other;
  qSoftButton* r = bar->AddButton(Record("Old"));
  r->SetTitle("New");
  EXPECT_EQ(bar->Item(0)->text(), "New");
  r->ConnectTo(&other, SLOT(OnKey(qSoftButton*)));
  Tap(0);
  EXPECT_TRUE(receiver.clicks.empty());
  ASSERT_EQ(other.clicks.size(), 1u);
  // A null receiver removes the connection but leaves the record and its title on the key.
  r->ConnectTo(nullptr, nullptr);
  Tap(0);
  EXPECT_EQ(other.clicks.size(), 1u) << "no receiver: the key does nothing";
  r->ShowButton(false);
  EXPECT_FALSE(bar->Item(0)->isVisible());
  r->ShowButton(true);
  EXPECT_TRUE(bar->Item(0)->isVisible());
  // These two work on a key's position and need no record there. Positions 4 and -1 lie outside
  // the four keys and must be ignored.
  bar->SetButtonHide(1);
  EXPECT_FALSE(bar->Item(1)->isVisible());
  bar->SetButtonShow(1);
  EXPECT_TRUE(bar->Item(1)->isVisible());
  bar->SetButtonHide(4);
  bar->SetButtonHide(-1);
  // A record never shown has no key to touch.
  qSoftButton loose("Loose", &receiver, SLOT(OnKey(qSoftButton*)));
  loose.ShowButton(false);
  loose.SetTitle("Still loose");
  EXPECT_EQ(loose.m_pButton, nullptr);
  EXPECT_TRUE(bar->Item(0)->isVisible());
}

TEST_F(SoftKeyBar, ARecordReplacedBySetButtonLeavesTheList) {
  qSoftButton* a = bar->AddButton(Record("A"));
  auto* b = Record("B");
  bar->SetButton(0, b);
  EXPECT_EQ(bar->GetButtonByIndex(0), b);
  // The replaced record loses its key at once, so its later title change cannot overwrite "B". The
  // bar gives up ownership too, hence the delete at the end.
  EXPECT_EQ(a->m_pButton, nullptr);
  a->SetTitle("gone");
  EXPECT_EQ(bar->Item(0)->text(), "B");
  delete a;  // the bar dropped it; the screen frees it
}

TEST_F(SoftKeyBar, ARecordStoredTwiceAndNullsAreFreedOnce) {
  qSoftButton* a = bar->AddButton(Record("A"));
  bar->AddButton(nullptr);
  // The same pointer may stand in the list twice, with an empty place between. The bar must free
  // it once when it is destroyed.
  bar->AddButton(a);
  EXPECT_EQ(Titles(), (std::vector<QString>{"A", "", "A", ""}));
  delete bar;  // under the address checker a double free would show here
  bar = nullptr;
}

TEST(SoftKeyBarWithoutParent, WarnsAndHandlesNoKeys) {
  ASSERT_NE(testkit::QtApp(), nullptr);
  // Cleared first so that the single warning counted below can come only from this constructor.
  qyx::TraceClear();
  qSoftKeyBar bar(nullptr);
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Warning, "m_parent !=NULL"), 1u);
  bar.show();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  EXPECT_FALSE(bar.eventFilter(&bar, &press));
  EXPECT_FALSE(bar.Item(0)->isDown());
}

TEST_F(SoftKeyBar, BackgroundFromAFileUnderTheRoot) {
  QImage image(800, 50, QImage::Format_ARGB32);
  image.fill(QColor(10, 20, 30));
  ASSERT_TRUE(qyx::MakeDirectories("/phone/resource/test"));
  // Qt writes to the real disk path, while the bar is given the path as seen from the root.
  ASSERT_TRUE(image.save(QString::fromStdString(qyx::RealPath("/phone/resource/test/bar.png"))));
  bar->SetBackground("/phone/resource/test/bar.png");
  EXPECT_TRUE(bar->autoFillBackground());
  EXPECT_EQ(bar->palette().brush(QPalette::Window).texture().size(), QSize(800, 50));
  const QImage shot = bar->grab().toImage();
  // Column 2 lies in the 6-pixel gap before the first key, so the pixel shows the bar's background
  // and not a button.
  EXPECT_EQ(shot.pixelColor(2, 25), QColor(10, 20, 30));
}

}  // namespace

#include "softkeybar_test.moc"
