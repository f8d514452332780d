#pragma once

#include <QColor>

class QObject;
class QWidget;

// Browse and edit modes of a registration form. Both walk every widget of the form and set
// each by its class:
//   data-aware edits, combo boxes and memos, date-time edits: browse disabled and grey, edit
//     enabled and in the window colour;
//   data-aware radio groups (a QGroupBox with a data field), check boxes, tool buttons: only
//     the enabled state;
//   plain line edits (masked too) and memos: as data-aware edits, and emptied on every switch
//     (a memo with Tag 99 is left alone);
//   plain combo boxes: as data-aware edits; browse mode also clears the selection;
//   table views (grids): enabled only in browse mode, colour kGridColour when enabled and the
//     button face when disabled; Tag 2 inverts the grid, Tag 55 swaps its two colours;
//   push buttons named (upper-cased) "BTNOK", "BTNCANCELAR" or "BTNCANCEL": enabled only in
//     edit mode, Tag 2 inverts, Tag 99 keeps them enabled; every other push button: enabled
//     only in browse mode, Tag 2 inverts.
// Widgets of other classes, and the inner parts of composite widgets, are left alone.
void Desabilita_Edicao(QWidget* Form);  // browse mode
void Habilita_Edicao(QWidget* Form);    // edit mode

// Dynamic properties the modes read: the integer "tag" (0 when absent) and "dataField", which
// the dataset binding sets on widgets that show a field (data-aware controls).
inline constexpr char kTagProperty[] = "tag";
inline constexpr char kDataFieldProperty[] = "dataField";
int TagDe(const QObject* object);
bool EhDataAware(const QObject* object);

// Colours of the modes.
inline const QColor kDisabledEditColour{0xE8, 0xE8, 0xE8};
inline const QColor kGridColour{0xEF, 0xEF, 0xE6};  // $E6EFEF
QColor CorJanela();                                 // the window (edit background) colour
QColor CorFaceBotao();                              // the button face colour
