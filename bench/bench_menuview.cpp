// Offscreen repaints of a menu view of 300 rows in a 1 x 6 grid, with a
// 5,000-entry language table: rows holding translation markers (resolved
// while painting) beside the same rows in plain text, per full repaint and
// per PageDown (page switch and its repaint), in one run. Target: a page
// switch under 16 ms, at most twice the plain rows' time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QPixmap>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Glavin/languagehelper.h"
#include "Glavin/menuview.h"
#include "Glavin/mystyle.h"
#include "qyx/file.h"
#include "qyx/root.h"

namespace {

struct Menu {
  std::vector<std::unique_ptr<MenuItemData>> items;
  std::list<MenuItemData*> pointers;
  MenuItemListData list;
  // marked: actions the title rule translates; else a remote phonebook
  // sub page, shown as configured.
  explicit Menu(bool marked) {
    for (int i = 0; i < 300; ++i) {
      auto item = std::make_unique<MenuItemData>();
      item->m_strDisplayName = "Menu entry " + std::to_string(i * 16);
      item->m_strClickAction =
          marked ? "OpenMenu(menu" + std::to_string(i) + ".xml)" : "OpenSubPage(remote_phonebook_1)";
      pointers.push_back(item.get());
      items.push_back(std::move(item));
    }
    list.m_strClickAction = "OpenMenu(menu_list.xml)";
    list.m_pItemList = &pointers;
  }
};

std::unique_ptr<CMenuView> MakeView(const Menu& menu) {
  auto view = std::make_unique<CMenuView>(nullptr);
  view->setGeometry(0, 0, 600, 360);
  view->SetItemSize(QSize(590, 58));
  view->LoadMenuItemData(&menu.list);
  view->setMatrixGrid(1, 6);
  view->show();
  return view;
}

void Repaint(CMenuView* view, QPixmap* target) { view->viewport()->render(target); }

void FullRepaint(benchmark::State& state, bool marked) {
  Menu menu(marked);
  auto view = MakeView(menu);
  QPixmap target(600, 360);
  for (auto _ : state) Repaint(view.get(), &target);
}

void PageDown(benchmark::State& state, bool marked) {
  Menu menu(marked);
  auto view = MakeView(menu);
  QPixmap target(600, 360);
  for (auto _ : state) {
    view->PageDown();
    QCoreApplication::processEvents();  // the list lays the page out
    Repaint(view.get(), &target);
  }
}

void BM_FullRepaint_Marked(benchmark::State& s) { FullRepaint(s, true); }
void BM_FullRepaint_Plain(benchmark::State& s) { FullRepaint(s, false); }
void BM_PageDown_Marked(benchmark::State& s) { PageDown(s, true); }
void BM_PageDown_Plain(benchmark::State& s) { PageDown(s, false); }

}  // namespace

BENCHMARK(BM_FullRepaint_Marked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaint_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDown_Marked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDown_Plain)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char dir[] = "/tmp/bench_menuview_XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  qyx::SetRoot(dir);
  QApplication app(argc, argv);
  QApplication::setStyle(new qMyStyle);
  // 5,000 entries; the rows' names among them.
  std::string file = "Name = Deutsch\n";
  for (int i = 0; i < 5000; ++i)
    file += "\"Menu entry " + std::to_string(i) +
            "\" = \"Men\xC3\xBC"
            "eintrag " +
            std::to_string(i) + "\"\n";
  qyx::MakeDirectories("/phone/resource/language");
  qyx::WriteFileAtomic("/phone/resource/language/2.GUI.Deutsch.lang", file.data(), file.size());
  GetLanguageHelper()->InitializeLangHelper("Deutsch");
  // Optional proof of what is painted: BENCH_MENUVIEW_SHOT=<file.png>.
  if (const char* shot = getenv("BENCH_MENUVIEW_SHOT")) {
    Menu menu(true);
    auto view = MakeView(menu);
    QCoreApplication::processEvents();
    QPixmap target(600, 360);
    target.fill(Qt::darkBlue);
    Repaint(view.get(), &target);
    target.save(QString::fromLocal8Bit(shot));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
