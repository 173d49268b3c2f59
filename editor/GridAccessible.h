#pragma once
// What assistive technology sees of the canvas: a group labelled "Deck page grid" whose
// children are the page's modules, one button each, labelled with the module's title,
// type, position and size.
namespace kestrune::editor {

// Registers the canvas's accessible interface with Qt; safe to call more than once.
void installGridAccessibleFactory();

}  // namespace kestrune::editor
