// The Key Map page: a PC keyboard picture whose keys are coloured by their
// mappings, and the controls that show and set the mapping of one key with
// one combination of Ctrl, Shift and Alt.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <string>

#include "keyboard/key_map.h"
#include "keyboard/key_sequence.h"
#include "keyboard/key_tables.h"
#include "settings/session_settings.h"
#include "settings/templates.h"
#include "shell/keyboard_picture.h"
#include "shell/map_vt_key_dialog.h"
#include "shell/settings_controls.h"
#include "shell/settings_pages.h"
#include "shell/settings_sheet.h"

namespace {

const char kSelectVtKey[] = "Please select one VT key.";
const char kInvalidSequence[] = "Invalid format in sequence.";
const char kSelectMenuItem[] = "Please select a menu item.";
const char kCannotLoadTemplate[] = "Cannot load settings from template.";
// Marks session templates in the template list; UseTemplate strips it to get the template name.
const char kTemplatePrefix[] = "Template: ";

// mapping_ is filled in this order and ShowCurrentKey sets its index to the kind, so this order
// must match the kind numbers.
constexpr const char* kKindNames[] = {"No Mapping",       "Map to VT Key",  "Send Sequence",
                                      "Map to Menu Item", "Execute Script", "Run Script File"};

// Which page of the details stack each kind shows.
enum Details { kDetailsNone, kDetailsVtKey, kDetailsText, kDetailsMenu };
// Indexed by kind: Send Sequence and both script kinds share the text edit.
constexpr int kDetailsOfKind[] = {kDetailsNone, kDetailsVtKey, kDetailsText,
                                  kDetailsMenu, kDetailsText,  kDetailsText};

// Where the controls start below the picture (which ends at y 137).
constexpr int kControlsTop = 150;
// A plain mapping from this action up keeps its value in an entry (key, 0).
constexpr int kValuedInPlain = 250;

// The action stored for (key, combination), also one that Lookup refuses
// because it is never written (109 to 251, from a damaged or foreign file).
int StoredAction(const KeyMap& keys, int key, int combination) {
    // plain holds one value per key, with key 1 at index 0.
    const int plain = keys.plain[static_cast<size_t>(key - 1)];
    // With no modifiers, a plain value below 250 is the action itself.
    if (combination == 0 && plain < kValuedInPlain) {
        return plain;
    }
    for (const KeyMapEntry& entry : keys.entries) {
        if (entry.key == key && entry.modifiers == combination) {
            return entry.action;
        }
    }
    // Without a matching entry, no modifiers gives the plain value as it is (250 or more), and any
    // combination with modifiers gives no mapping.
    return combination == 0 ? plain : KeyMap::kNoMapping;
}

// Yellow when the key has both plain and modified mappings, red for plain only, green for modified
// only, grey for none.
QColor ColorOf(const KeyMappings& mappings) {
    if (mappings.plain && mappings.modified) {
        return key_colors::kYellow;
    }
    if (mappings.plain) {
        return key_colors::kRed;
    }
    return mappings.modified ? key_colors::kGreen : key_colors::kGrey;
}

// The prefixes always come in the order Alt, Ctrl, Shift. For example, Ctrl and Alt checked give
// "Alt+ Ctrl+ " followed by the key's name.
QString KeyNameWith(int key, int combination) {
    std::string name;
    if (combination & kModAlt) {
        name += "Alt+ ";
    }
    if (combination & kModCtrl) {
        name += "Ctrl+ ";
    }
    if (combination & kModShift) {
        name += "Shift+ ";
    }
    name += PcKeyName(key);
    return ToQ(name);
}

// A one-line control in the details area keeps its height at the top.
QWidget* TopAligned(QWidget* control) {
    // The stretch below the control holds it at the top of its stack page.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    layout->addStretch(1);
    return holder;
}

QCheckBox* NamedCheck(const char* text) {
    auto* box = new QCheckBox(text);
    // The object name is the label text, for example "Ctrl".
    box->setObjectName(text);
    return box;
}

}  // namespace

// A function-local static built on the first call. The same list fills menuPaths_, and
// ShowCurrentKey matches stored paths against it exactly.
const std::vector<const char*>& CPageKeymap::MenuPaths() {
    static const std::vector<const char*> paths = {
        "Connection: New...",
        "Connection: Open...",
        "Connection: Close",
        "Connection: Save",
        "Connection: Save As...",
        "Connection: Save As Template...",
        "Connection: Settings...",
        "Connection: Exit",
        "Edit: Copy",
        "Edit: Paste",
        "Edit: Select All",
        "Edit: Find",
        "View: Toolbar",
        "View: Status Bar",
        "View: Button Palette",
        "View: VT Keyboard",
        "View: History",
        "View: Clear History",
        "View: Larger Font",
        "View: Smaller Font",
        "View: Font Master",
        "Window: New Window",
        "Window: Cascade",
        "Window: Tile",
        "Window: Arrange Icons",
        "Window: Next",
        "Window: Hold Screen",
        "Print: Print Page",
        "Print: Print Selection",
        "Print: Print All",
        "Print: Printing Mode",
        "Print: Print Setup",
    };
    return paths;
}

CPageKeymap::CPageKeymap(CSettingsSheet& sheet)
    : CSettingsPage(sheet, "Key Map"),
      picture_(new CKeyboardPicture(CKeyboardPicture::Kind::Pc, this)),
      keyName_(new QLineEdit),
      ctrl_(NamedCheck("Ctrl")),
      shift_(NamedCheck("Shift")),
      alt_(NamedCheck("Alt")),
      mapping_(new QComboBox),
      details_(new QStackedWidget),
      vtKeyName_(new QLineEdit),
      change_(new QPushButton("Change")),
      text_(new QPlainTextEdit),
      menuPaths_(new QComboBox),
      templates_(new QComboBox),
      set_(new QPushButton("Set")),
      default_(new QPushButton("Default")) {
    // The picture is placed by hand and not by the layout; the layout's top margin keeps the
    // controls below it.
    picture_->move(kPictureLeft, kPictureTop);
    keyName_->setObjectName("keyName");
    keyName_->setReadOnly(true);
    mapping_->setObjectName("mapping");
    for (const char* kind : kKindNames) {
        mapping_->addItem(kind);
    }
    vtKeyName_->setObjectName("vtKey");
    vtKeyName_->setReadOnly(true);
    change_->setObjectName("Change");
    text_->setObjectName("text");
    menuPaths_->setObjectName("menuPaths");
    for (const char* path : MenuPaths()) {
        menuPaths_->addItem(path);
    }
    // No path is current until a menu mapping is shown.
    menuPaths_->setCurrentIndex(-1);
    templates_->setObjectName("keyTemplates");
    // Keyboard templates come first, so an item's index is the index ApplyTemplate gets; session
    // templates follow, each with the prefix.
    for (std::string_view name : KeyMap::TemplateNames()) {
        templates_->addItem(ToQ(std::string(name)));
    }
    for (const std::string& name : ListTemplates(sheet.TemplateFolders())) {
        templates_->addItem(kTemplatePrefix + ToQ(name));
    }
    templates_->setCurrentIndex(-1);
    set_->setObjectName("Set");
    default_->setObjectName("Default");

    auto* vtKeyRow = new QWidget;
    auto* vtKeyLayout = new QHBoxLayout(vtKeyRow);
    vtKeyLayout->setContentsMargins(0, 0, 0, 0);
    vtKeyLayout->addWidget(vtKeyName_);
    vtKeyLayout->addWidget(change_);
    // Inserting each page at its Details value keeps the stack index equal to that value, which
    // ShowKind relies on.
    details_->insertWidget(kDetailsNone, new QWidget);
    details_->insertWidget(kDetailsVtKey, TopAligned(vtKeyRow));
    details_->insertWidget(kDetailsText, text_);
    details_->insertWidget(kDetailsMenu, TopAligned(menuPaths_));

    auto* layout = new QGridLayout(this);
    // The top margin of kControlsTop leaves room for the picture above the grid.
    layout->setContentsMargins(kPictureLeft, kControlsTop, kPictureLeft, 8);
    layout->addWidget(new QLabel("Key Name:"), 0, 0);
    layout->addWidget(keyName_, 0, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(ctrl_);
    checks->addWidget(shift_);
    checks->addWidget(alt_);
    layout->addLayout(checks, 0, 2);
    layout->addWidget(new QLabel("Mapping:"), 1, 0);
    layout->addWidget(mapping_, 1, 1);
    layout->addWidget(details_, 2, 1, 1, 2);
    layout->addWidget(new QLabel("Use Template:"), 3, 0);
    layout->addWidget(templates_, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(set_);
    buttons->addWidget(default_);
    layout->addLayout(buttons, 3, 2);
    layout->setRowStretch(2, 1);

    // No key is chosen yet, so Mapping and Set stay disabled until a key is clicked.
    mapping_->setEnabled(false);
    set_->setEnabled(false);
    ShowKind(kNoMapping);

    for (QCheckBox* box : {ctrl_, shift_, alt_}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!IsFilling()) {
                ShowCurrentKey();
            }
        });
    }
    // `activated` comes only from the user, never from code that sets a list.
    connect(mapping_, &QComboBox::activated, this, &CPageKeymap::OnKindChosen);
    connect(templates_, &QComboBox::activated, this, &CPageKeymap::UseTemplate);
    connect(change_, &QPushButton::clicked, this, &CPageKeymap::ChangeVtKey);
    connect(set_, &QPushButton::clicked, this, &CPageKeymap::SetMapping);
    connect(default_, &QPushButton::clicked, this, &CPageKeymap::UseDefault);
    // ChangeVtKey calls this chooser and treats 0, which a cancelled dialog gives, as no change.
    chooseVtKey = [this](QWidget* parent) {
        CMapVtKeyDlg dialog(Platform(), parent);
        return dialog.exec() == QDialog::Accepted ? dialog.SelectedKey() : 0;
    };
}

// The page edits the sheet's key map directly: the sheet's OK carries it
// back to the session, Cancel drops it.
bool CPageKeymap::ExchangeSettings(bool save) {
    if (!save) {
        // Filling recolours every key and shows the current key again, since the sheet's key map
        // may have changed in the meantime.
        ColorAllKeys();
        ShowCurrentKey();
    }
    return true;
}

int CPageKeymap::Combination() const {
    return (alt_->isChecked() ? kModAlt : 0) | (ctrl_->isChecked() ? kModCtrl : 0) |
           (shift_->isChecked() ? kModShift : 0);
}

void CPageKeymap::ColorKey(int key) {
    picture_->FillKey(key, ColorOf(Keys().HasMappings(key)));
}

void CPageKeymap::ColorAllKeys() {
    // Keys are numbered from 1 to kPcKeyCount.
    for (int key = 1; key <= kPcKeyCount; ++key) {
        ColorKey(key);
    }
}

void CPageKeymap::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Only left clicks inside the picture's rectangle choose a key; every other press goes to the
    // base class.
    const bool inPicture = at.x() >= kPictureLeft && at.x() < kPictureLeft + kPcPictureWidth &&
                           at.y() >= kPictureTop && at.y() < kPictureTop + kPcPictureHeight;
    if (event->button() != Qt::LeftButton || !inPicture) {
        CSettingsPage::mousePressEvent(event);
        return;
    }
    // HitTest takes coordinates relative to the picture. A result of 0 means no key is there, and
    // the current key stays as it was.
    const int key = picture_->HitTest(at - QPoint(kPictureLeft, kPictureTop));
    if (key != 0) {
        currentKey_ = key;
        ShowCurrentKey();
    }
}

// Shows the current key's name and its mapping for the checked combination.
// "Mapping:" and "Set" are enabled only where the key may be mapped with it.
void CPageKeymap::ShowCurrentKey() {
    // IsFilling stays true until this method returns, so the handlers that check it ignore the
    // changes made here.
    const CFillGuard guard(*this);
    const int combination = Combination();
    // PcKeyModifierMask has one bit per combination, and bit `combination` says whether the key
    // may be mapped with it. For example, combination 3 tests bit 3.
    const bool allowed = currentKey_ != 0 && ((PcKeyModifierMask(currentKey_) >> combination) & 1) != 0;
    mapping_->setEnabled(allowed);
    set_->setEnabled(allowed);
    // Before any key is chosen, only the enabling above takes place.
    if (currentKey_ == 0) {
        return;
    }
    keyName_->setText(KeyNameWith(currentKey_, combination));
    // Details left from the previous key or combination are cleared before the found mapping fills
    // them.
    pendingVtKey_ = 0;
    vtKeyName_->clear();
    text_->clear();
    menuPaths_->setCurrentIndex(-1);
    // Lookup supplies the value, but the switch goes by StoredAction, which also sees actions that
    // Lookup refuses.
    const KeyMapAction found = Keys().Lookup(currentKey_, combination);
    int kind = kVtKey;
    switch (StoredAction(Keys(), currentKey_, combination)) {
        case KeyMap::kNoMapping:
            kind = kNoMapping;
            break;
        case KeyMap::kRunScriptFile:
            kind = kScriptFile;
            text_->setPlainText(ToQ(found.value));
            break;
        case KeyMap::kRunScript:
            kind = kScript;
            text_->setPlainText(ToQ(found.value));
            break;
        case KeyMap::kMenuCommand:
            kind = kMenuItem;
            // Only the entry equal to the stored path; none when no entry is.
            menuPaths_->setCurrentIndex(menuPaths_->findText(ToQ(found.value), Qt::MatchExactly));
            break;
        case KeyMap::kSendSequence: {
            kind = kSequence;
            std::string shown = found.value;
            // EncodeSequence turns the stored bytes into editable text; DecodeSequence in
            // SetMapping turns it back.
            EncodeSequence(shown);
            text_->setPlainText(ToQ(shown));
            break;
        }
        default:
            // A VT key; an action no VT key has shows no name and leaves no
            // pending key, so "Set" asks for one.
            if (!VtKeyName(found.action).empty()) {
                pendingVtKey_ = found.action;
                vtKeyName_->setText(ToQ(std::string(VtKeyName(found.action))));
            }
            break;
    }
    // The combo box index is the kind.
    mapping_->setCurrentIndex(kind);
    ShowKind(kind);
}

void CPageKeymap::ShowKind(int kind) {
    details_->setCurrentIndex(kDetailsOfKind[kind]);
}

// Another kind chosen by the user starts from empty details.
void CPageKeymap::OnKindChosen(int kind) {
    // Ignored while filling, and for any index outside the kinds, such as -1.
    if (IsFilling() || kind < 0 || kind >= kKindCount) {
        return;
    }
    const CFillGuard guard(*this);
    pendingVtKey_ = 0;
    vtKeyName_->clear();
    text_->clear();
    menuPaths_->setCurrentIndex(-1);
    ShowKind(kind);
}

void CPageKeymap::ChangeVtKey() {
    const int key = chooseVtKey ? chooseVtKey(this) : 0;
    if (key != 0) {
        pendingVtKey_ = key;
        vtKeyName_->setText(ToQ(std::string(VtKeyName(key))));
    }
}

// "Set": stores what the controls show for the current key and combination.
void CPageKeymap::SetMapping() {
    // Set is disabled for combinations the key may not take, so this check keeps a direct call
    // from storing one.
    if (currentKey_ == 0 || !set_->isEnabled()) {
        return;
    }
    const int combination = Combination();
    KeyMap& keys = Keys();
    switch (mapping_->currentIndex()) {
        case kNoMapping:
            keys.Remove(currentKey_, combination);
            break;
        case kVtKey:
            if (pendingVtKey_ == 0) {
                ShowMessage(kSelectVtKey);
                return;
            }
            keys.SetVtKey(currentKey_, combination, pendingVtKey_);
            break;
        case kSequence: {
            std::string bytes = FromQ(text_->toPlainText());
            if (!DecodeSequence(bytes)) {
                ShowMessage(kInvalidSequence);
                return;
            }
            keys.SetValued(currentKey_, combination, KeyMap::kSendSequence, bytes);
            break;
        }
        case kMenuItem: {
            // With no current item the path is empty, and the user is asked to select one.
            const std::string path = menuPaths_->currentIndex() < 0 ? "" : FromQ(menuPaths_->currentText());
            if (path.empty()) {
                ShowMessage(kSelectMenuItem);
                return;
            }
            keys.SetValued(currentKey_, combination, KeyMap::kMenuCommand, path);
            break;
        }
        // Script text is stored as typed, without decoding.
        case kScript:
            keys.SetValued(currentKey_, combination, KeyMap::kRunScript, FromQ(text_->toPlainText()));
            break;
        case kScriptFile:
            keys.SetValued(currentKey_, combination, KeyMap::kRunScriptFile, FromQ(text_->toPlainText()));
            break;
        default:
            return;
    }
    // Only the changed key is recoloured; every failing case has returned before this line.
    ColorKey(currentKey_);
}

void CPageKeymap::UseDefault() {
    // Resets the whole key map, not just the current key.
    Keys().ResetToDefault();
    ColorAllKeys();
    ShowCurrentKey();
}

// A keyboard template (0 is the default map), or "Template: " and the name
// of a session template whose key map is taken over.
void CPageKeymap::UseTemplate(int index) {
    const QString item = templates_->itemText(index);
    if (item.startsWith(kTemplatePrefix)) {
        // The session template's name is the item text after the prefix.
        if (!LoadTemplateKeys(item.mid(QString(kTemplatePrefix).size()))) {
            return;
        }
    } else if (!Keys().ApplyTemplate(index)) {
        return;
    }
    ColorAllKeys();
    ShowCurrentKey();
}

bool CPageKeymap::LoadTemplateKeys(const QString& name) {
    // Only the template's key map is taken and the loaded settings are thrown away; a failed load
    // leaves the sheet's map unchanged.
    CSessionSettings scratch;
    KeyMap keys;
    if (!LoadTemplate(scratch, keys, FromQ(name), Platform(), Sheet().TemplateFolders())) {
        ShowMessage(kCannotLoadTemplate);
        return false;
    }
    Keys() = keys;
    return true;
}
