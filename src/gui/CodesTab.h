#pragma once
// The "&Codici" tab: the controls of the code editor, laid out and named as the
// editor knows them. The editor's behaviour (lists, saves, layouts) attaches to
// these controls by their object names.

class QWidget;

namespace quilvarte::gui {

/// Builds the page of the "&Codici" tab with every editor control as a named child.
QWidget* buildCodesTab(QWidget* parent);

} // namespace quilvarte::gui
