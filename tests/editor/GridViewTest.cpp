/*
 * Drives the page canvas with synthetic mouse, key and drag events and checks what it reports
 * through its callbacks. The fixture only records these reports and leaves the page as it was, so
 * a module stays in its old place after a reported move, resize or delete. Between events the
 * tests also read the canvas's own state, namely the drag, its preview and the drop target. On the
 * 800 by 450 canvas a cell is 75 points and the grid starts at x = 100, which explains most of the
 * numbers. The last test reads the same page through Qt's accessibility interface.
 */
#include "editor/GridView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDragEnterEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "editor/LibraryPayload.h"
#include "editor/TilePainter.h"
#include "model/Vocabulary.h"
#include "tests/editor/WidgetTestSupport.h"

namespace kestrune::editor {
namespace {

using testing::moduleAt;

// What the canvas reported, in order.
struct Calls {
  // An entry of nullopt is a report too: it records a click that cleared the selection, unlike a
  // click that reported nothing.
  std::vector<std::optional<std::string>> selected;
  // The two numbers are x and y for moved and dropped, but width and height for resized. In
  // dropped the text is the template's type and not a module id.
  std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> moved, resized, dropped;
  std::vector<std::string> deleted;
  // Filled together with dropped, so equal indices belong to the same drop.
  std::vector<ModuleTemplate> templates;
};

// Gives each test a new canvas of fixed size whose callbacks write into calls. The canvas is not
// shown unless a test does so; the helpers send events straight to it, and these are handled
// before the helper returns.
class GridViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::widgetApp();
    view = std::make_unique<GridView>();
    view->resize(800, 450);  // cell 75, grid from x = 100
    view->onSelect = [this](const std::optional<std::string>& id) { calls.selected.push_back(id); };
    view->onMove = [this](const std::string& id, std::int64_t x, std::int64_t y) {
      calls.moved.emplace_back(id, x, y);
    };
    view->onResize = [this](const std::string& id, std::int64_t w, std::int64_t h) {
      calls.resized.emplace_back(id, w, h);
    };
    view->onDelete = [this](const std::string& id) { calls.deleted.push_back(id); };
    view->onDrop = [this](const ModuleTemplate& info, std::int64_t x, std::int64_t y) {
      calls.templates.push_back(info);
      // at() would throw for a template without a type, so an empty text is recorded in that case.
      calls.dropped.emplace_back(info.count("type") ? info.at("type") : "", x, y);
    };
  }

  // Replaces the whole page but touches neither the selection nor a running drag, which lets a
  // test take a module away in the middle of a drag.
  void setModules(std::vector<Module> modules) {
    Page page;
    page.name = "Desk";
    page.modules = std::move(modules);
    view->page = page;
  }

  // The centre of a cell of the 800 by 450 canvas.
  static QPointF centre(int column, int row) { return {100 + 75 * column + 37.5, 75 * row + 37.5}; }

  void mouse(QEvent::Type type, QPointF at) {
    // As in real Qt events, the buttons held during a release no longer include the one released.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // A move is caused by no button, so its button is NoButton while the left one is still listed
    // as held.
    QMouseEvent event(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(view.get(), &event);
  }
  void press(QPointF at) { mouse(QEvent::MouseButtonPress, at); }
  void moveTo(QPointF at) { mouse(QEvent::MouseMove, at); }
  void release(QPointF at) { mouse(QEvent::MouseButtonRelease, at); }

  bool key(int code) {
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &event);
    // The canvas has to ignore keys it has no use for. The accepted flag tells such a key from one
    // it handled.
    return event.isAccepted();
  }

  std::unique_ptr<GridView> view;
  Calls calls;
};

TEST(GridGeometryTest, CellSizeAndMarginFollowTheBounds) {
  struct Case {
    QSizeF size;
    qreal cell, x0;
  };
  // The cell is the smaller of width / 8 and height / 6, but at least 1, and x0 centres the eight
  // columns. For 800 by 450 that is min(100, 75) = 75 and (800 - 600) / 2 = 100. For 4 by 4 the
  // cell is held at 1, so x0 = (4 - 8) / 2 = -2, and the grid is wider than the view.
  for (const auto& c :
       std::vector<Case>{{{800, 450}, 75, 100}, {{800, 800}, 100, 0}, {{4, 4}, 1, -2}, {{0, 0}, 1, -4}}) {
    const auto g = GridGeometry::forSize(c.size);
    EXPECT_EQ(g.cell, c.cell) << c.size.width() << "x" << c.size.height();
    EXPECT_EQ(g.x0, c.x0) << c.size.width() << "x" << c.size.height();
  }
  const auto g = GridGeometry::forSize({800, 450});
  // Column 2 starts at 100 + 2 * 75 = 250, row 1 at 75, and two columns are 150 wide.
  EXPECT_EQ(g.cellRect(2, 1, 2, 1), QRectF(250, 75, 150, 75));
  // One point left of the grid must be column -1. Cutting off the fraction of -1/75 would give 0,
  // so the division has to round down.
  EXPECT_EQ(g.cellAt({99, 0}), (GridCell{-1, 0}));
  EXPECT_EQ(g.cellAt({100, 0}), (GridCell{0, 0}));
  // cellAt does not clamp: x = 700 gives column 8 and y = 450 gives row 6, both one past the last.
  // Callers have to deal with cells outside the grid.
  EXPECT_EQ(g.cellAt({700, 449}), (GridCell{8, 5}));
  EXPECT_EQ(g.cellAt({150, 450}), (GridCell{0, 6}));
  EXPECT_EQ(g.tileRadius(), 12);
  // This size gives a cell of 150, twice the one above. The tile radius would double from 12 to 24
  // but stops at 14, while the slot radius does reach 24.
  EXPECT_EQ(GridGeometry::forSize({1600, 900}).tileRadius(), 14);  // capped
  EXPECT_EQ(GridGeometry::forSize({1600, 900}).slotRadius(), 24);  // not capped
}

TEST_F(GridViewTest, ClickSelectsTheTopmostModuleOrNothing) {
  // Two overlapping modules (only a broken page has them): the later one wins.
  setModules({moduleAt("a", "clock", 0, 0, 2, 1), moduleAt("b", "key", 1, 0), moduleAt("c", "key", 4, 2)});
  // Column 1 belongs to both "a", which covers columns 0 and 1, and "b". Column 0 belongs to "a"
  // alone.
  press(centre(1, 0));
  release(centre(1, 0));
  press(centre(0, 0));
  release(centre(0, 0));
  press({99, 10});  // column −1
  release({99, 10});
  press(centre(7, 5));  // an empty cell
  release(centre(7, 5));
  // A click outside the grid and one on an empty cell both report nullopt, so the owner can clear
  // its selection.
  EXPECT_EQ(calls.selected, (std::vector<std::optional<std::string>>{"b", "a", std::nullopt, std::nullopt}));
  EXPECT_TRUE(calls.moved.empty());

  // The same through Qt's own event delivery, on a shown canvas.
  view->show();
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre(4, 2).toPoint());
  EXPECT_EQ(calls.selected.back(), std::optional<std::string>("c"));
  // Focus is checked only if the window became active, because the platform may not activate it
  // during a test.
  EXPECT_TRUE(view->hasFocus() || !view->isActiveWindow());
}

TEST_F(GridViewTest, ClickOnTheBackCellSelectsNothing) {
  setModules({moduleAt("k", "key", 1, 0)});
  view->folderPage = true;
  press(centre(0, 0));
  release(centre(0, 0));
  // The report is sent, but with nullopt: the Back cell is no module and cannot be selected.
  EXPECT_EQ(calls.selected, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST_F(GridViewTest, TheResizeHandleWinsOverAModuleBeneathIt) {
  // "big" is selected; "top" lies over big's bottom-right corner (a broken page).
  setModules({moduleAt("big", "clock", 0, 0, 2, 2), moduleAt("top", "key", 1, 1)});
  view->selectedId = "big";
  // "big" ends at (250, 150), so this point is 5 points in from both edges. It also lies in cell
  // (1, 1), which "top" covers.
  const QPointF corner(100 + 150 - 5, 150 - 5);  // inside the 20-point corner square
  press(corner);
  ASSERT_TRUE(view->drag().has_value());
  EXPECT_EQ(view->drag()->kind, GridView::Drag::Kind::Resize);
  EXPECT_EQ(view->drag()->id, "big");
  EXPECT_TRUE(calls.selected.empty()) << "a resize does not select";
  // The pointer in cell (3, 2) asks for 4 columns by 3 rows, counted from the module's own cell
  // (0, 0). The height is then held at the type's maximum.
  moveTo(centre(3, 2));
  EXPECT_EQ(view->preview(), (CellRect{0, 0, 4, 2})) << "a clock is at most 2 rows high";
  release(centre(3, 2));
  EXPECT_EQ(calls.resized, (decltype(calls.resized){{"big", 4, 2}}));
  EXPECT_FALSE(view->drag().has_value());
  EXPECT_FALSE(view->preview().has_value());

  // Just outside the corner square the module on top is hit instead.
  press({100 + 150 - 25, 150 - 5});
  // At x = 225 the pointer is 25 points from the edge of "big", outside the corner square, but
  // still in column 1, so "top" is hit.
  EXPECT_EQ(calls.selected.back(), std::optional<std::string>("top"));
}

TEST_F(GridViewTest, ResizeKeepsToTheTypeSizesAndTheGridEdge) {
  // The limits come from the model's table, so most of the expected values below follow it if the
  // sizes change.
  const ModuleSize clock = *moduleSize("clock");  // 2×1 to 4×2
  setModules({moduleAt("c", "clock", 6, 3, 2, 2)});
  view->selectedId = "c";
  const QRectF handle = resizeHandleArea(view->page->modules[0], view->gridGeometry());
  // Dragging far right: never wider than the two columns left of the edge.
  press(handle.center());
  moveTo({790, 440});
  // The module starts at column 6, so 8 - 6 = 2 columns are left although a clock may be wider.
  // The pointer's row 5 asks for 5 - 3 + 1 = 3 rows, which the type's maximum height limits.
  EXPECT_EQ(view->preview(), (CellRect{6, 3, 2, std::min<std::int64_t>(3, clock.maxH)}));
  // Above and left of the top-left corner: the type's minimum.
  moveTo({10, 10});
  EXPECT_EQ(view->preview(), (CellRect{6, 3, clock.minW, clock.minH}));
  release({10, 10});
  // Only the size at release is reported; the larger preview on the way there sends nothing.
  EXPECT_EQ(calls.resized, (decltype(calls.resized){{"c", 2, 1}}));
}

TEST_F(GridViewTest, MovePreviewStaysOnTheGridAndUnchangedMovesSendNothing) {
  setModules({moduleAt("wide", "clock", 3, 2, 3, 1)});
  // The module covers columns 3 to 5. Pressing in column 4 grabs it one column from its left edge,
  // and that distance is kept during the drag.
  press(centre(4, 2));  // grabbed at its middle column
  moveTo(centre(0, 2));
  // Column 0 less the grab distance of 1 would be -1, so the preview stops at 0.
  EXPECT_EQ(view->preview(), (CellRect{0, 2, 3, 1}));
  moveTo(centre(7, 5));
  // Column 7 less 1 is 6, but a width of 3 fits no further right than 8 - 3 = 5.
  EXPECT_EQ(view->preview(), (CellRect{5, 5, 3, 1}));
  release(centre(7, 5));
  EXPECT_EQ(calls.moved, (decltype(calls.moved){{"wide", 5, 5}}));

  // Back where it began: nothing is sent.
  press(centre(4, 2));
  moveTo(centre(6, 4));
  // The last move brings the preview back to the starting cell. The release compares only start
  // and end, so the detour in between does not count.
  moveTo(centre(4, 2));
  release(centre(4, 2));
  EXPECT_EQ(calls.moved.size(), 1u);
  // A click without a drag sends nothing either.
  press(centre(4, 2));
  release(centre(4, 2));
  EXPECT_EQ(calls.moved.size(), 1u);
}

TEST_F(GridViewTest, AMoveOfAModuleThatWentAwaySendsNothing) {
  setModules({moduleAt("k", "key", 2, 2)});
  press(centre(2, 2));
  // The page changes while the button is down. The drag has to look its module up by id again and
  // cope with not finding it.
  setModules({});
  moveTo(centre(5, 5));
  release(centre(5, 5));
  EXPECT_TRUE(calls.moved.empty());
  // The drag still ends at the release, so the next press starts afresh.
  EXPECT_FALSE(view->drag().has_value());
}

TEST_F(GridViewTest, ArrowKeysMoveByOneCellAndStopAtTheEdge) {
  setModules({moduleAt("w", "clock", 0, 0, 2, 1), moduleAt("e", "key", 7, 5)});
  view->selectedId = "w";
  // At the edge the key still counts as handled and the unchanged position is reported, unlike a
  // mouse drag that ends where it began.
  EXPECT_TRUE(key(Qt::Key_Left));
  EXPECT_TRUE(key(Qt::Key_Up));
  EXPECT_TRUE(key(Qt::Key_Right));
  // The page is not updated between keys, so this step starts from (0, 0) again and reports (0,
  // 1), not (1, 1).
  EXPECT_TRUE(key(Qt::Key_Down));
  view->selectedId = "e";
  // Column 7 and row 5 are the last ones, so both keys report the old position.
  key(Qt::Key_Right);
  key(Qt::Key_Down);
  EXPECT_EQ(calls.moved,
            (decltype(calls.moved){{"w", 0, 0}, {"w", 0, 0}, {"w", 1, 0}, {"w", 0, 1}, {"e", 7, 5}, {"e", 7, 5}}));
}

TEST_F(GridViewTest, DeleteNeedsASelectedModuleOnThePage) {
  setModules({moduleAt("k", "key", 2, 2)});
  EXPECT_FALSE(key(Qt::Key_Backspace)) << "nothing selected: the key goes on";
  // A selected id that is not on the page counts as no selection, both for deleting and for the
  // arrow keys.
  view->selectedId = "gone";
  EXPECT_FALSE(key(Qt::Key_Delete));
  EXPECT_FALSE(key(Qt::Key_Left));
  EXPECT_TRUE(calls.deleted.empty());
  EXPECT_TRUE(calls.moved.empty());

  view->selectedId = "k";
  EXPECT_TRUE(key(Qt::Key_Backspace));
  EXPECT_TRUE(key(Qt::Key_Delete));
  EXPECT_FALSE(key(Qt::Key_A));
  // Both keys report "k" because the recorded delete does not remove it from the page.
  EXPECT_EQ(calls.deleted, (std::vector<std::string>{"k", "k"}));
}

// Drag and drop from the library.

struct DropOutcome {
  bool enterAccepted = false;
  // Read after the enter event and before the drop, as the canvas clears its target once the drop
  // is done.
  std::optional<CellRect> target;
  bool dropAccepted = false;
};

// Plays a whole drag at one point. The enter event has to come before the drop, since Qt hands a
// drop to the widget that took the drag. The canvas only borrows the data, which stays with the
// caller.
DropOutcome dragAndDrop(GridView& view, const QMimeData& data, QPointF at) {
  DropOutcome out;
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &enter);
  out.enterAccepted = enter.isAccepted();
  out.target = view.dropTarget();
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &drop);
  out.dropAccepted = drop.isAccepted();
  EXPECT_FALSE(view.dropTarget().has_value()) << "the target goes once dropped";
  return out;
}

TEST_F(GridViewTest, ALibraryItemDropsWithItsMinimumSizeInsideTheGrid) {
  const ModuleSize clock = *moduleSize("clock");
  std::unique_ptr<QMimeData> data(libraryMimeData({{"type", "clock"}, {"title", "Clock"}}));
  // The pointer is in the last cell, where a clock of 2 by 1 does not fit. Its corner is moved
  // back to column 8 - 2 = 6 and row 6 - 1 = 5.
  const auto out = dragAndDrop(*view, *data, centre(7, 5));
  EXPECT_TRUE(out.enterAccepted);
  EXPECT_EQ(out.target, (CellRect{8 - clock.minW, 6 - clock.minH, clock.minW, clock.minH}));
  EXPECT_TRUE(out.dropAccepted);
  ASSERT_EQ(calls.dropped.size(), 1u);
  EXPECT_EQ(calls.dropped[0], std::make_tuple(std::string("clock"), 8 - clock.minW, 6 - clock.minH));
  EXPECT_EQ(calls.templates[0], (ModuleTemplate{{"type", "clock"}, {"title", "Clock"}}));

  // Left of the grid, a key lands in column 0 of the row under the pointer.
  std::unique_ptr<QMimeData> key(libraryMimeData({{"type", "key"}, {"action", "app"}}));
  // x = 20 lies left of the grid and is brought to column 0; y = 160 is in row 2, since 160 / 75
  // is a little over 2.
  EXPECT_EQ(dragAndDrop(*view, *key, {20, 160}).target, (CellRect{0, 2, 1, 1}));
}

TEST_F(GridViewTest, DragLeavingClearsTheTarget) {
  std::unique_ptr<QMimeData> data(libraryMimeData({{"type", "key"}}));
  QDragEnterEvent enter(centre(3, 3).toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.get(), &enter);
  QDragMoveEvent move(centre(4, 1).toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.get(), &move);
  EXPECT_TRUE(move.isAccepted());
  // The target has followed the pointer from cell (3, 3) to (4, 1), so it is worked out again for
  // a move and not kept from the enter event.
  EXPECT_EQ(view->dropTarget(), (CellRect{4, 1, 1, 1}));
  QDragLeaveEvent leave;
  QApplication::sendEvent(view.get(), &leave);
  EXPECT_FALSE(view->dropTarget().has_value());
}

TEST_F(GridViewTest, DropsWithoutAKnownTemplateAreRefusedAndNeverReachOnDrop) {
  // Puts arbitrary bytes under the library's own type, so the refusal has to come from reading the
  // content and not from the type alone.
  auto raw = [](const QByteArray& bytes) {
    auto* d = new QMimeData;
    d->setData(libraryMimeType(), bytes);
    return std::unique_ptr<QMimeData>(d);
  };
  // A well-formed payload from another process: right shape, wrong token.
  QJsonObject info{{"type", "key"}};
  const QByteArray foreign =
      QJsonDocument(QJsonObject{{"token", "00112233445566778899aabbccddeeff"}, {"info", info}}).toJson();
  // Taken from a genuine payload, with the info replaced.
  auto genuineWith = [](const QJsonValue& replacement) {
    // Only the info is exchanged and the token stays valid, so these cases are refused for their
    // info and not for their token.
    std::unique_ptr<QMimeData> real(libraryMimeData({{"type", "key"}}));
    QJsonObject payload = QJsonDocument::fromJson(real->data(libraryMimeType())).object();
    payload.insert("info", replacement);
    auto* d = new QMimeData;
    d->setData(libraryMimeType(), QJsonDocument(payload).toJson());
    return std::unique_ptr<QMimeData>(d);
  };
  auto text = std::make_unique<QMimeData>();
  text->setText("{\"type\":\"key\"}");

  struct Case {
    const char* what;
    std::unique_ptr<QMimeData> data;
  };
  // The cases own their data through unique_ptr, which cannot be copied out of a braced list, so
  // they are moved in one by one.
  std::vector<Case> cases;
  cases.push_back({"plain text, no library type", std::move(text)});
  // This case and the next two go through libraryMimeData and therefore carry a valid token; only
  // the type is missing or unknown. "Clock" fails because type names are matched with their case.
  cases.push_back({"no type in the template", std::unique_ptr<QMimeData>(libraryMimeData({{"title", "Clock"}}))});
  cases.push_back({"a type that is no module type", std::unique_ptr<QMimeData>(libraryMimeData({{"type", "Clock"}}))});
  cases.push_back({"the Back cell's type", std::unique_ptr<QMimeData>(libraryMimeData({{"type", "back"}}))});
  cases.push_back({"another process's token", raw(foreign)});
  cases.push_back({"no token", raw(QJsonDocument(QJsonObject{{"info", info}}).toJson())});
  cases.push_back({"not JSON", raw("type=key")});
  cases.push_back({"a value that is not text", genuineWith(QJsonObject{{"type", "key"}, {"x", 3}})});
  cases.push_back({"info that is not a map", genuineWith(QJsonValue("key"))});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cell (2, 2) is well inside the grid, so the position gives no ground for the refusal.
    const auto out = dragAndDrop(*view, *c.data, centre(2, 2));
    EXPECT_FALSE(out.enterAccepted);
    EXPECT_FALSE(out.target.has_value());
    EXPECT_FALSE(out.dropAccepted);
  }
  EXPECT_TRUE(calls.dropped.empty());
  // Reading without any data gives no template instead of a crash.
  EXPECT_FALSE(readLibraryPayload(nullptr).has_value());
}

TEST_F(GridViewTest, AccessibleNamesDescribeThePageAndEveryModule) {
  Module titled = moduleAt("k1", "key", 4, 5);
  titled.title = "Mute";
  setModules({moduleAt("c1", "clock", 0, 0, 2, 1), titled, moduleAt("s1", "stats", 2, 2, 2, 2)});
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(view.get());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->text(QAccessible::Name), "Deck page grid");
  EXPECT_EQ(grid->role(), QAccessible::Grouping);
  // The interface already exists for the hidden canvas but offers no children yet; they appear
  // once the canvas is shown.
  EXPECT_EQ(grid->childCount(), 0) << "no children before the canvas is on screen";

  view->show();
  ASSERT_EQ(grid->childCount(), 3);
  // The name is made of title, type name, position and size. Without a title the type name takes
  // its place, hence "Clock" twice. Positions are counted from 1, so cell (4, 5) is read out as
  // column 5, row 6.
  EXPECT_EQ(grid->child(0)->text(QAccessible::Name), "Clock, Clock, column 1, row 1, 2 by 1");
  EXPECT_EQ(grid->child(1)->text(QAccessible::Name), "Mute, Key, column 5, row 6, 1 by 1");
  EXPECT_EQ(grid->child(2)->text(QAccessible::Name), "Mac stats, Mac stats, column 3, row 3, 2 by 2");
  EXPECT_EQ(grid->child(0)->role(), QAccessible::Button);
  EXPECT_EQ(grid->child(0)->parent(), grid);
  EXPECT_EQ(grid->indexOfChild(grid->child(2)), 2);
  const QRect frame = grid->child(0)->rect();
  // Accessible rectangles are in screen coordinates, so the module's corner, (100, 0) in the
  // canvas, has to be mapped first. Its 2 by 1 cells of 75 give 150 by 75.
  EXPECT_EQ(frame.topLeft(), view->mapToGlobal(QPoint(100, 0)));
  EXPECT_EQ(frame.size(), QSize(150, 75));

  // The children follow the page the owner sets.
  setModules({moduleAt("c1", "clock", 0, 0, 2, 1)});
  // The same interface object is asked again, so it has to read the current page and not a list
  // kept from before. An index past the end gives a null child.
  EXPECT_EQ(grid->childCount(), 1);
  EXPECT_FALSE(grid->child(1));
}

}  // namespace
}  // namespace kestrune::editor
