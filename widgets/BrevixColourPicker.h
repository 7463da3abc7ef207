#pragma once
// The kit's colour picker as the application uses it: the colour model and the view the user
// chooses in any picker are stored as preferences and every existing picker follows at once, so
// all pickers share and remember the last choice.

#include "nimbet_widgets/colour/ColourPicker.h"

class Preferences;

class BrevixColourPicker : public ColourPicker {
    Q_OBJECT
public:
    // The preferences default to the application's (applicationPreferences()).
    explicit BrevixColourPicker(QWidget* parent = nullptr, Preferences* preferences = nullptr);
    ~BrevixColourPicker() override;

private:
    void onPreferenceChanged(quint32 id, const QVariant& value);
    void applyColourModel(const QVariant& value);
    void applyView(const QVariant& value);

    Preferences* m_preferences;
};
