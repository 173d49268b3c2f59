/*
 * Drives the library panel of the editor as a user would: typing in the search field, selecting
 * rows, pressing keys and starting drags. The fixture hands the panel a catalogue and a callback
 * that records what is added; rebuild() then fills the model that the outline shows. A change of
 * the search text refreshes the rows without another call to rebuild(). Activating the selection
 * either adds an item through the callback or opens and closes a category.
 */
#include "editor/LibraryController.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <memory>

#include "actions/SystemActions.h"
#include "editor/LibraryModel.h"
#include "editor/LibraryOutline.h"
#include "editor/LibraryPayload.h"
#include "tests/editor/WidgetTestSupport.h"

namespace kestrune::editor {
namespace {

class LibraryControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::widgetApp();
    std::vector<LibrarySystemChoice> system;
    // These are the program's own system choices, not made-up ones, so adding or removing one
    // changes the System count of 11 expected below.
    for (const auto& c : actions::systemChoices()) system.push_back({c.label, c.value});
    library.all = libraryCatalog({"Safari", "Notes"}, {}, {}, system);
    library.onAdd = [this](const LibraryInfo& info) { added.push_back(info); };
    library.resize(300, 700);
  }

  // Category name → (item count, open) as the outline shows it.
  std::vector<std::tuple<std::string, int, bool>> shown() const {
    // Read through the model and the outline, as a view would, so the result reflects what is on
    // screen and not what library.all holds.
    std::vector<std::tuple<std::string, int, bool>> rows;
    LibraryModel* model = library.model();
    for (int i = 0; i < model->rowCount(); ++i) {
      const QModelIndex index = model->index(i, 0);
      rows.emplace_back(model->data(index, Qt::DisplayRole).toString().toStdString(), model->rowCount(index),
                        library.outline()->isExpanded(index));
    }
    return rows;
  }

  // Finds a category by its name, or one of its items when a position is given. An unknown name
  // gives an invalid index. Call it again after a search or rebuild: Qt does not keep a plain
  // QModelIndex up to date when the rows change.
  QModelIndex row(const std::string& category, int item = -1) const {
    LibraryModel* model = library.model();
    for (int i = 0; i < model->rowCount(); ++i) {
      const QModelIndex index = model->index(i, 0);
      if (model->data(index, Qt::DisplayRole).toString().toStdString() == category)
        return item < 0 ? index : model->index(item, 0, index);
    }
    return {};
  }

  void select(const QModelIndex& index) {
    // ClearAndSelect leaves this one row selected. It does not move the current index, so
    // activation has to go by the selection.
    library.outline()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  }

  // Declared before the library because members are built in this order and destroyed in reverse,
  // and Qt widgets need an application object around them.
  testing::WidgetApp app;
  LibraryController library;
  std::vector<LibraryInfo> added;
};

TEST_F(LibraryControllerTest, NothingShowsUntilRebuiltThenEverythingButAppsIsOpen) {
  // Assigning library.all in SetUp() shows nothing by itself.
  EXPECT_EQ(library.model()->rowCount(), 0);
  library.rebuild();
  using Rows = std::vector<std::tuple<std::string, int, bool>>;
  EXPECT_EQ(shown(), (Rows{{"Keys", 8, true},
                           {"System", 11, true},
                           {"Function Row", 10, true},
                           {"Function Keys", 12, true},
                           {"Navigation", 1, true},
                           {"Widgets", 16, true},
                           {"Displays", 1, true},
                           {"Apps", 2, false}}));
}

TEST_F(LibraryControllerTest, TypingSearchesAndOpensEveryCategoryWithAHit) {
  library.rebuild();
  using Rows = std::vector<std::tuple<std::string, int, bool>>;
  library.search()->setText("CLO");
  EXPECT_EQ(library.query(), "CLO");
  EXPECT_EQ(shown(), (Rows{{"Widgets", 1, true}}));
  EXPECT_EQ(library.model()->data(row("Widgets", 0), Qt::DisplayRole).toString(), "Clock");

  // "Apps" starts closed, yet the hit in it has to be visible, so the search opens it.
  library.search()->setText("saf");
  EXPECT_EQ(shown(), (Rows{{"Apps", 1, true}}));

  library.search()->setText("zzz");
  EXPECT_EQ(library.model()->rowCount(), 0);

  // Blanks filter nothing but count as typed: "Apps" opens too.
  library.search()->setText("  ");
  // Ends the test here on a wrong count, since back() on an empty vector is undefined.
  ASSERT_EQ(shown().size(), 8u);
  EXPECT_EQ(shown().back(), (std::tuple<std::string, int, bool>{"Apps", 2, true}));

  // Clearing the field closes "Apps" again: the open state follows the text and is not left over
  // from the search before.
  library.search()->setText("");
  EXPECT_EQ(shown().back(), (std::tuple<std::string, int, bool>{"Apps", 2, false}));
}

TEST_F(LibraryControllerTest, ActivatingAnItemAddsItAndACategoryToggles) {
  library.rebuild();
  library.activateSelection();  // nothing selected
  EXPECT_TRUE(added.empty());

  select(row("Apps", 1));
  library.activateSelection();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].at("type"), "key");
  EXPECT_EQ(added[0].at("action"), "app");
  EXPECT_EQ(added[0].at("app"), "Notes") << "the second application, in the order given";

  // A category is toggled: the first activation closes it, the second opens it, and the number of
  // added items stays at one.
  select(row("Keys"));
  library.activateSelection();
  EXPECT_FALSE(library.outline()->isExpanded(row("Keys")));
  library.activateSelection();
  EXPECT_TRUE(library.outline()->isExpanded(row("Keys")));
  EXPECT_EQ(added.size(), 1u);

  // Activation has to check the callback before calling it.
  library.onAdd = nullptr;
  select(row("Navigation", 0));
  library.activateSelection();  // no one listens: nothing happens
}

TEST_F(LibraryControllerTest, ReturnAndEnterActivateAndAreConsumed) {
  library.rebuild();
  select(row("Navigation", 0));
  QTest::keyClick(library.outline(), Qt::Key_Return);
  // Return and the keypad's Enter are different keys in Qt, so each is pressed once and two items
  // are expected.
  QTest::keyClick(library.outline(), Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0], (LibraryInfo{{"type", "folder"}}));

  LibraryOutline bare;
  // Sent directly, not through QTest, so that the accepted flag can be read afterwards.
  // sendEvent() does not take ownership, which is why the event can live on the stack.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&bare, &enter);
  EXPECT_TRUE(enter.isAccepted()) << "consumed even with no one listening";
}

TEST_F(LibraryControllerTest, OnlyItemRowsDragAndCarryTheirTemplate) {
  library.rebuild();
  LibraryModel* model = library.model();
  EXPECT_FALSE(model->flags(row("Widgets")) & Qt::ItemIsDragEnabled);
  // A category has no template to carry, so a drag of it gets no data at all.
  EXPECT_EQ(model->mimeData({row("Widgets")}), nullptr);

  const QModelIndex clock = row("Widgets", 0);
  EXPECT_TRUE(model->flags(clock) & Qt::ItemIsDragEnabled);
  // mimeData() hands a new object to its caller, so the test has to delete it.
  std::unique_ptr<QMimeData> data(model->mimeData({clock}));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(readLibraryPayload(data.get()), (LibraryInfo{{"type", "clock"}}));
  EXPECT_EQ(model->supportedDragActions(), Qt::CopyAction);
}

TEST_F(LibraryControllerTest, RowsShowTheirIconsAndTheOutlineIsNamed) {
  library.rebuild();
  LibraryModel* model = library.model();
  // One category, one item drawn from a glyph and one application, which has a name in place of a
  // glyph.
  for (const QModelIndex& index : {row("Keys"), row("Keys", 0), row("Apps", 1)}) {
    const QIcon icon = qvariant_cast<QIcon>(model->data(index, Qt::DecorationRole));
    EXPECT_FALSE(icon.isNull());
  }
  QAccessibleInterface* outline = QAccessible::queryAccessibleInterface(library.outline());
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->text(QAccessible::Name), "Action library");
  EXPECT_EQ(library.search()->placeholderText(), "Search");
}

}  // namespace
}  // namespace kestrune::editor
