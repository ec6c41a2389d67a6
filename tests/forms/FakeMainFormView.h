/*
 * Stands for the main window, with each control's state kept in a map keyed by MainControl. A
 * setter or at() creates a default entry (enabled, visible, unchecked, empty text) the first time
 * it touches a control. Text and Checked read without creating one. SetText calls
 * rules->ComputerNameEditChange only for the computer name edit, and only when the text really
 * changes, so tests drive the rules by typing. The busy bar defers to ProgressBarXPPositions, and
 * the timer, browser and terminate calls are only recorded for tests to check.
 */
#pragma once

// The main window without a toolkit: each control's state as the rules left
// it, and an edit's change handler run as a front end runs it.

#include "forms/MainFormRules.h"
#include "forms/MainFormView.h"
#include "forms/ProgressBarXPRules.h"

#include <map>
#include <optional>
#include <string>

class FakeMainFormView final : public tollmere::forms::MainFormView
{
public:
    // The colours stay empty until a setter runs, so a test can tell "never set" apart from any
    // colour.
    struct Control {
        std::string text;
        bool enabled = true;
        bool visible = true;
        bool checked = false;
        std::optional<tollmere::forms::SystemColour> colour;
        std::optional<tollmere::forms::Rgb> fontColour;
    };

    class Bar final : public tollmere::forms::BusyBar
    {
    public:
        int Position() const override { return positions.Position(); }
        void SetPosition(int value) override { positions.SetPosition(value); }
        tollmere::forms::ProgressBarXPPositions positions;
    };

    // The rules whose change handler an edit runs.
    tollmere::forms::MainFormRules* rules = nullptr;

    // Creates a default entry on first use, so tests can pre-set state before the rules run.
    Control& at(tollmere::forms::MainControl control) { return controls[control]; }

    // Typing: the text changes and the change handler runs.
    void type(tollmere::forms::MainControl control, const std::string& text) { SetText(control, text); }

    std::string Text(tollmere::forms::MainControl control) const override
    {
        const auto found = controls.find(control);
        // A control that was never set reads as empty text.
        return found != controls.end() ? found->second.text : std::string();
    }

    void SetText(tollmere::forms::MainControl control, const std::string& text) override
    {
        Control& target = controls[control];
        // The change is compared before assigning, so setting the same text again does not fire
        // the handler a second time.
        const bool changed = target.text != text;
        target.text = text;
        // Without attached rules, only the text changes.
        if (changed && control == tollmere::forms::MainControl::ComputerNameEdit && rules != nullptr)
            rules->ComputerNameEditChange();
    }

    bool Checked(tollmere::forms::MainControl control) const override
    {
        const auto found = controls.find(control);
        // A control that was never set reads as unchecked.
        return found != controls.end() && found->second.checked;
    }

    void SetEnabled(tollmere::forms::MainControl control, bool enabled) override
    {
        controls[control].enabled = enabled;
    }
    void SetVisible(tollmere::forms::MainControl control, bool visible) override
    {
        controls[control].visible = visible;
    }
    void SetFocus(tollmere::forms::MainControl control) override { focus = control; }
    void SetColour(tollmere::forms::MainControl control, tollmere::forms::SystemColour colour) override
    {
        controls[control].colour = colour;
    }
    void SetFontColour(tollmere::forms::MainControl control, tollmere::forms::Rgb colour) override
    {
        controls[control].fontColour = colour;
    }
    tollmere::forms::BusyBar& StatusProgressBar() override { return bar; }
    // Only recorded: no timer ticks by itself, and tests call ProgressTimerTimer themselves.
    void SetProgressTimerEnabled(bool enabled) override { timerRunning = enabled; }
    // Counted, not shown, so the call returns at once.
    void ShowComputerBrowserModal() override { ++browserShown; }
    void Terminate() override { ++terminated; }

    std::map<tollmere::forms::MainControl, Control> controls;
    std::optional<tollmere::forms::MainControl> focus;
    Bar bar;
    bool timerRunning = false;
    int browserShown = 0;
    int terminated = 0;
};
