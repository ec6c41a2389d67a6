/*
 * Drives MainFormRules through FakeMainFormView on the test thread, with a QueueDispatcher the
 * test pumps so that worker reports reach the view. Jobs use a computer name the platform rejects
 * at once (kLocalFailure), so each runs a real worker that ends in an error without needing a
 * network. Two summary checks, idle() and busy(), cover FWorker, the Submit and Cancel buttons,
 * the progress timer and the bar. TearDown pumps until no worker still holds the dispatcher.
 * Parameterised suites cover the name rule for Submit, Enter in each edit, and the status texts.
 */
#include "FakeMainFormView.h"

#include "forms/Keys.h"
#include "forms/MainFormRules.h"

#include "engine/BeaconryThread.h"
#include "engine/QueueDispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

using namespace std::chrono_literals;
using namespace tollmere::forms;
using tollmere::engine::QueueDispatcher;

namespace {

// The platform refuses this name before anything goes on the wire (under Wine
// too): a job with it ends quickly in an error, without a network.
const std::string kLocalFailure = "no such host";

// The labels and edits that the Yes answer turns on and the No answer turns off.
constexpr MainControl kAccountControls[] = {MainControl::UserNameLabel,
                                            MainControl::UserNameEdit,
                                            MainControl::PasswordLabel,
                                            MainControl::PasswordEdit,
                                            MainControl::DomainLabel,
                                            MainControl::DomainEdit};
// Only the edits also change colour: Window when on, ButtonFace when off.
constexpr MainControl kAccountEdits[] = {MainControl::UserNameEdit, MainControl::PasswordEdit, MainControl::DomainEdit};

class MainFormRulesTest : public testing::Test
{
protected:
    MainFormRulesTest()
    {
        // The view is wired to the rules and the Enable button is checked before FormCreate runs,
        // so creation sees that form state.
        view.rules = &rules;
        view.at(MainControl::EnableRadioButton).checked = true;
        rules.FormCreate();
    }

    // No worker may outlive its test: it would report into a gone window.
    void TearDown() override
    {
        // ASSERT in TearDown fails the test if workers are still running after 30 s of pumping.
        ASSERT_TRUE(pumpUntil([&] { return noWorkerLeft(); }));
    }

    // Workers hold the dispatcher while they run.
    bool noWorkerLeft() const { return dispatcher.use_count() == 1; }

    // Runs the dispatcher's queued calls until done holds, or returns false after 30 s.
    bool pumpUntil(const std::function<bool()>& done) { return dispatcher->pumpUntil(done, 30s); }

    bool enabled(MainControl control) { return view.at(control).enabled; }
    const std::string& status() { return view.at(MainControl::StatusLabel).text; }
    // An unset font colour reads as Rgb {1, 2, 3} instead of throwing from value().
    Rgb statusColour() { return view.at(MainControl::StatusLabel).fontColour.value_or(Rgb {1, 2, 3}); }

    bool idle()
    {
        // Idle means no job, Cancel off, timer stopped, bar hidden and back at 0. Submit is left
        // out because it follows the name.
        return rules.FWorker == nullptr && !enabled(MainControl::CancelButton) && !view.timerRunning
               && !view.at(MainControl::StatusProgressBar).visible && view.bar.Position() == 0;
    }
    bool busy()
    {
        // Busy also requires Submit to be off, so it holds right after a start and before the name
        // is next edited.
        return rules.FWorker != nullptr && !enabled(MainControl::SubmitButton) && enabled(MainControl::CancelButton)
               && view.timerRunning && view.at(MainControl::StatusProgressBar).visible;
    }
    void waitForJobEnd()
    {
        ASSERT_TRUE(pumpUntil([&] { return rules.FWorker == nullptr; }));
    }

    // Declared before rules, so the dispatcher is destroyed after the rules that were built with
    // it.
    std::shared_ptr<QueueDispatcher> dispatcher = std::make_shared<QueueDispatcher>();
    FakeMainFormView view;
    MainFormRules rules {view, dispatcher};
};

} // namespace

// After FormCreate with the Yes button unchecked, the account fields start off and
// ButtonFace-coloured.
TEST_F(MainFormRulesTest, StartsIdleWithTheAccountFieldsOff)
{
    for (MainControl control : kAccountControls)
        EXPECT_FALSE(enabled(control)) << static_cast<int>(control);
    for (MainControl edit : kAccountEdits)
        EXPECT_EQ(view.at(edit).colour, SystemColour::ButtonFace);
    EXPECT_FALSE(enabled(MainControl::SubmitButton)); // the name is empty
    EXPECT_TRUE(idle());
    EXPECT_TRUE(status().empty());
}

struct NameCase {
    const char* name;
    bool submit;
};

class SubmitFollowsTheName : public MainFormRulesTest, public testing::WithParamInterface<NameCase>
{
};

TEST_P(SubmitFollowsTheName, EnabledExactlyWhenTheTrimmedNameIsNotEmpty)
{
    // type goes through SetText, so the rules' change handler decides Submit.
    view.type(MainControl::ComputerNameEdit, GetParam().name);
    EXPECT_EQ(enabled(MainControl::SubmitButton), GetParam().submit);
    // Clearing afterwards must turn Submit off again in every case.
    view.type(MainControl::ComputerNameEdit, "");
    EXPECT_FALSE(enabled(MainControl::SubmitButton));
}

// Trimming removes spaces, tabs, line breaks and control characters such as \x01 and \x1f, but
// keeps \x7f and printable characters.
INSTANTIATE_TEST_SUITE_P(Names,
                         SubmitFollowsTheName,
                         testing::Values(NameCase {"   ", false},
                                         NameCase {"\t\r\n", false},
                                         NameCase {"\x01\x1f ", false},
                                         NameCase {"!", true},
                                         NameCase {"  HOST1  ", true},
                                         NameCase {"\x7f", true}));

// Focus, keys and the mouse on either radio button all bring the fields in line.
TEST_F(MainFormRulesTest, AccountFieldsFollowTheAnswer)
{
    // Each handler alone must bring the fields in line with YesRadioButton's state, in both
    // directions.
    const std::function<void()> handlers[] = {[&] { rules.YesRadioButtonEnter(); },
                                              [&] { rules.YesRadioButtonKeyDown(); },
                                              [&] { rules.YesRadioButtonKeyPress(); },
                                              [&] { rules.YesRadioButtonMouseUp(); }};
    for (const auto& handler : handlers) {
        for (bool yes : {true, false}) {
            view.at(MainControl::YesRadioButton).checked = yes;
            handler();
            for (MainControl control : kAccountControls)
                EXPECT_EQ(enabled(control), yes);
            for (MainControl edit : kAccountEdits)
                EXPECT_EQ(view.at(edit).colour, yes ? SystemColour::Window : SystemColour::ButtonFace);
        }
    }
}

struct EnterCase {
    const char* what;
    MainControl edit;
    bool yes;
    std::optional<MainControl> focusTo; // else the key submits
};

class EnterKeyFlow : public MainFormRulesTest, public testing::WithParamInterface<EnterCase>
{
protected:
    void press(MainControl edit, char& Key)
    {
        // Key is passed by reference because the handler may rewrite it. Any other control is
        // routed to the domain edit's handler.
        switch (edit) {
        case MainControl::ComputerNameEdit:
            return rules.ComputerNameEditKeyPress(Key);
        case MainControl::UserNameEdit:
            return rules.UserNameEditKeyPress(Key);
        case MainControl::PasswordEdit:
            return rules.PasswordEditKeyPress(Key);
        default:
            return rules.DomainEditKeyPress(Key);
        }
    }
};

// Enter is swallowed and moves on or submits, with or without a name; every
// other key passes unchanged and does nothing.
TEST_P(EnterKeyFlow, MovesOnOrSubmits)
{
    const EnterCase& c = GetParam();
    view.at(MainControl::YesRadioButton).checked = c.yes;
    // Set without typing, so no change handler runs. Any job started below uses the failing name.
    view.at(MainControl::ComputerNameEdit).text = kLocalFailure;

    char other = 'a';
    // A non-Enter key must come back unchanged, move no focus and start no job.
    press(c.edit, other);
    EXPECT_EQ(other, 'a');
    EXPECT_FALSE(view.focus.has_value());
    EXPECT_TRUE(idle());

    char Key = kEnter;
    press(c.edit, Key);
    // Enter is swallowed by being replaced with kNoKey.
    EXPECT_EQ(Key, kNoKey);
    EXPECT_EQ(view.focus, c.focusTo);
    // Moving the focus starts no job and writes no status.
    if (c.focusTo) {
        EXPECT_TRUE(idle());
        EXPECT_TRUE(status().empty());
        return;
    }
    EXPECT_EQ(status(), "Updating (" + kLocalFailure + ")");
    EXPECT_TRUE(busy());
    // The submitted job must end here, so TearDown finds no worker left.
    waitForJobEnd();
}

// The name edit submits when the answer is No and moves to the user name when it is Yes. User
// moves to password, password to domain, and the domain edit submits whatever the answer.
INSTANTIATE_TEST_SUITE_P(
    Keys,
    EnterKeyFlow,
    testing::Values(EnterCase {"name, No", MainControl::ComputerNameEdit, false, std::nullopt},
                    EnterCase {"name, Yes", MainControl::ComputerNameEdit, true, MainControl::UserNameEdit},
                    EnterCase {"user", MainControl::UserNameEdit, true, MainControl::PasswordEdit},
                    EnterCase {"password", MainControl::PasswordEdit, true, MainControl::DomainEdit},
                    EnterCase {"domain", MainControl::DomainEdit, true, std::nullopt},
                    EnterCase {"domain, No", MainControl::DomainEdit, false, std::nullopt}));

TEST_F(MainFormRulesTest, JobGoesBusyThenReportsTheSystemsErrorAndIdles)
{
    view.type(MainControl::ComputerNameEdit, kLocalFailure);
    // The job starts and shows its status in blue before the worker has run.
    rules.SubmitButtonClick();
    EXPECT_EQ(status(), "Updating (no such host)");
    EXPECT_EQ(statusColour(), kStatusBlue);
    EXPECT_TRUE(busy());

    waitForJobEnd();
    EXPECT_EQ(status().rfind("Error: (", 0), 0u) << status();
    EXPECT_EQ(status().back(), ')');
    // "Error: ()" is 9 characters, so anything longer carries text from the system.
    EXPECT_GT(status().size(), 9u); // the system's text for the failure
    EXPECT_EQ(statusColour(), kStatusRed);
    EXPECT_TRUE(idle());
    // Submit is back on because the name still holds kLocalFailure.
    EXPECT_TRUE(enabled(MainControl::SubmitButton));
}

struct StatusCase {
    bool error;
    const char* text;
    const char* shown;
    Rgb colour;
};

class StatusLine : public MainFormRulesTest, public testing::WithParamInterface<StatusCase>
{
};

TEST_P(StatusLine, ShowsWorkerTexts)
{
    const StatusCase& c = GetParam();
    // Hidden first, so the test proves that both calls make the label visible.
    view.at(MainControl::StatusLabel).visible = false;
    if (c.error)
        rules.ShowError(c.text);
    else
        rules.ShowStatus(c.text);
    EXPECT_EQ(status(), c.shown);
    EXPECT_EQ(statusColour(), c.colour);
    EXPECT_TRUE(view.at(MainControl::StatusLabel).visible);
}

// A trailing "\r\n" is stripped, and a text of only blanks gives "Error: ()". Statuses are blue
// and errors red.
INSTANTIATE_TEST_SUITE_P(
    Texts,
    StatusLine,
    testing::Values(
        StatusCase {false, "CDROM drives disabled on HOST1", "CDROM drives disabled on HOST1", kStatusBlue},
        StatusCase {true, "Access is denied.\r\n", "Error: (Access is denied.)", kStatusRed},
        StatusCase {true, " \t", "Error: ()", kStatusRed},
        StatusCase {true, "Failed to set data for 'Start'", "Error: (Failed to set data for 'Start')", kStatusRed}));

TEST_F(MainFormRulesTest, CancelDetachesTheJob)
{
    view.type(MainControl::ComputerNameEdit, kLocalFailure);
    // StartChange starts a job directly, without going through the Submit click.
    rules.StartChange();
    ASSERT_TRUE(busy());
    // Cancel makes the form idle at once while the worker keeps running.
    rules.CancelButtonClick();
    EXPECT_TRUE(status().empty());
    EXPECT_TRUE(idle());
    EXPECT_TRUE(enabled(MainControl::SubmitButton));

    // The job runs to its end and says nothing.
    ASSERT_TRUE(pumpUntil([&] { return noWorkerLeft(); }));
    // The detached worker's final error must not reach the status line.
    EXPECT_TRUE(status().empty());
    EXPECT_TRUE(idle());

    // Without a job, Cancel does nothing.
    rules.ShowStatus("kept");
    // With no job running, CancelChange leaves the status text alone.
    rules.CancelChange();
    EXPECT_EQ(status(), "kept");
}

// Submit comes back at the job's end whatever the name holds, until the name
// is next edited.
TEST_F(MainFormRulesTest, SubmitAfterAJobWhateverTheName)
{
    view.type(MainControl::ComputerNameEdit, kLocalFailure);
    rules.StartChange();
    view.type(MainControl::ComputerNameEdit, "");
    // While busy, emptying the name keeps Submit off.
    EXPECT_FALSE(enabled(MainControl::SubmitButton));
    view.type(MainControl::ComputerNameEdit, "HOST9");
    EXPECT_TRUE(enabled(MainControl::SubmitButton)); // editing re-enables it while busy
    view.type(MainControl::ComputerNameEdit, "");
    waitForJobEnd();
    // At the job's end Submit is turned on even though the name is empty.
    EXPECT_TRUE(enabled(MainControl::SubmitButton));
    view.type(MainControl::ComputerNameEdit, " ");
    // The next edit applies the name rule again: " " trims to empty, so Submit goes off.
    EXPECT_FALSE(enabled(MainControl::SubmitButton));
}

// A second job while one runs: FWorker is the newer one, and both report.
TEST_F(MainFormRulesTest, EnterInTheDomainFieldSubmitsWhileBusy)
{
    view.type(MainControl::ComputerNameEdit, kLocalFailure);
    rules.StartChange();
    const auto* first = rules.FWorker;
    char Key = kEnter;
    // With the Yes button unchecked, Enter in the domain edit submits and starts a second job next
    // to the first.
    rules.DomainEditKeyPress(Key);
    EXPECT_NE(rules.FWorker, nullptr);
    EXPECT_NE(rules.FWorker, first);
    // Waits for both workers, not just the one FWorker points to.
    ASSERT_TRUE(pumpUntil([&] { return noWorkerLeft(); }));
    EXPECT_TRUE(idle());
    EXPECT_EQ(status().rfind("Error: (", 0), 0u);
}

TEST_F(MainFormRulesTest, ProgressTimerMovesTheBarByTwo)
{
    rules.ShowBusy();
    rules.ProgressTimerTimer();
    rules.ProgressTimerTimer();
    // Two ticks of 2 each from 0 give 4.
    EXPECT_EQ(view.bar.Position(), 4);
    rules.ShowIdle();
    // ShowIdle returns the bar to 0 and hides it.
    EXPECT_EQ(view.bar.Position(), 0);
    EXPECT_FALSE(view.at(MainControl::StatusProgressBar).visible);
}

TEST_F(MainFormRulesTest, ExitEndsTheMessageLoopAndBrowseNeedsADialog)
{
    rules.ExitButtonClick();
    // Exit is counted once, as a call to end the message loop.
    EXPECT_EQ(view.terminated, 1);
    rules.ComputerBrowseButtonClick();
    // No dialog is attached in this fixture, so Browse must not ask the view to show one.
    EXPECT_EQ(view.browserShown, 0);
}
