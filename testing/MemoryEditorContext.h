#pragma once
// An editor context whose commits land in memory: each edit's result becomes the deck at
// once, with no file, server or undo behind it, and the error line is a list of texts.
// For testing the editor window's parts on their own.
#include <functional>
#include <string>
#include <vector>

#include "editor/window/EditorContext.h"
#include "model/DeckError.h"

namespace kestrune::standin {

class MemoryEditorContext : public editor::EditorContext {
 public:
  explicit MemoryEditorContext(Layout deck, QWidget* parent = nullptr) : deck_(std::move(deck)), parent_(parent) {}

  const Layout& layout() const override { return deck_; }
  std::size_t pageIndex() const override { return page_; }
  const std::optional<std::string>& selectedId() const override { return selected_; }
  void commit(const editor::DeckEdit& edit, const editor::SelectionRule& rule = {}) override {
    ++commits;
    try {
      deck_ = edit(deck_);
    } catch (const DeckError& error) {
      errors.push_back(error.what());
      return;
    }
    if (rule) selected_ = rule();
    if (onCommitted) onCommitted();
  }
  void showError(const std::string& text) override { errors.push_back(text); }
  QWidget* dialogParent() override { return parent_; }

  void setPage(std::size_t page) { page_ = page; }
  void select(std::optional<std::string> id) { selected_ = std::move(id); }
  void setDeck(Layout deck) { deck_ = std::move(deck); }

  int commits = 0;
  std::vector<std::string> errors;  // refused edits and texts shown in the error line
  std::function<void()> onCommitted;

 private:
  Layout deck_;
  std::size_t page_ = 0;
  std::optional<std::string> selected_;
  QWidget* parent_;
};

}  // namespace kestrune::standin
