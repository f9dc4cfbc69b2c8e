// "Map to VT Key": picks the VT key a PC key stands for by a click on the VT
// keyboard picture.
#pragma once

#include <QDialog>

class CKeyboardPicture;
class IPlatform;
class QLineEdit;

class CMapVtKeyDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Map to VT Key";
    static constexpr const char* kNoKeyMessage = "Please select one VT key click left mouse button.";
    static constexpr const char* kNotTargetMessage = "Selected VT key cannot be mapped to.";
    // Where the picture lies in the dialog.
    static constexpr int kPictureLeft = 20;
    static constexpr int kPictureTop = 38;

    CMapVtKeyDlg(IPlatform& platform, QWidget* parent = nullptr);

    // The key chosen by the last click on a key, or 0.
    int SelectedKey() const { return selected_; }
    CKeyboardPicture& Picture() const { return *picture_; }

    // OK: closes only with a key that a PC key may be mapped to.
    void accept() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    IPlatform& platform_;
    CKeyboardPicture* picture_;
    QLineEdit* selectedName_;
    int selected_ = 0;
};
