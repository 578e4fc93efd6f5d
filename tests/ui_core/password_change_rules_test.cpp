#include "ui/core/password_change_rules.h"

#include <gtest/gtest.h>

namespace {

using LumivaneGUI::PasswordChangeOutcome;
using LumivaneGUI::PasswordChangeRules;

struct ChangeCase {
  const char* name;
  const char* oldText;
  const char* newText;
  const char* confirmText;
  PasswordChangeOutcome outcome;
  const char* entered;  // the new password after the decision
};

// Seven and nine characters stand on either side of the accepted eight. The old password is judged
// first, so a row with several mistakes reports OldPasswordWrong. The last row's password is nine
// bytes long in UTF-8.
const ChangeCase kCases[] = {
    {"AllGood", "Abcd1234", "NewPass1", "NewPass1", PasswordChangeOutcome::Accepted, "NewPass1"},
    {"BlanksAroundAreIgnored", "Abcd1234 ", "  NewPass1", "NewPass1\t",
     PasswordChangeOutcome::Accepted, "NewPass1"},
    {"InnerBlankKept", "Abcd1234", "New Pas1", "New Pas1", PasswordChangeOutcome::Accepted,
     "New Pas1"},
    {"OldWrong", "Abcd1235", "NewPass1", "NewPass1", PasswordChangeOutcome::OldPasswordWrong, ""},
    {"OldShort", "Abcd123", "NewPass1", "NewPass1", PasswordChangeOutcome::OldPasswordWrong, ""},
    {"OldCaseMatters", "abcd1234", "NewPass1", "NewPass1", PasswordChangeOutcome::OldPasswordWrong,
     ""},
    {"OldCheckedBeforeNew", "wrong", "short", "other", PasswordChangeOutcome::OldPasswordWrong, ""},
    {"NewSevenTwice", "Abcd1234", "NewPas1", "NewPas1", PasswordChangeOutcome::EntryPasswordWrong,
     ""},
    {"NewNineTwice", "Abcd1234", "NewPass12", "NewPass12",
     PasswordChangeOutcome::EntryPasswordWrong, ""},
    {"ConfirmDiffers", "Abcd1234", "NewPass1", "NewPass2",
     PasswordChangeOutcome::EntryPasswordWrong, ""},
    {"EmptyNew", "Abcd1234", "", "", PasswordChangeOutcome::EntryPasswordWrong, ""},
    // Eight characters, but not eight single bytes: could not be stored one byte each.
    {"NonAsciiRefused", "Abcd1234", "Passw\xc3\xb6rd", "Passw\xc3\xb6rd",
     PasswordChangeOutcome::EntryPasswordWrong, ""},
};

class PasswordChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(PasswordChange, DecidesAsTheDialogRulesSay) {
  const auto& c = GetParam();
  // A fresh object for each row, so a password accepted by one row cannot show up in the next.
  PasswordChangeRules rules;
  rules.setOldPassword("Abcd1234");
  EXPECT_EQ(rules.ok(c.oldText, c.newText, c.confirmText), c.outcome);
  EXPECT_EQ(rules.enteredPassword(), c.entered);
}

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

// The row's name becomes part of the test name, so names must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, PasswordChange, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordChangeRulesTest, CancelAfterAcceptEmptiesTheEnteredPassword) {
  PasswordChangeRules rules;
  rules.setOldPassword("Abcd1234");
  // ASSERT, because the cancel below proves something only if a password was accepted before it.
  ASSERT_EQ(rules.ok("Abcd1234", "NewPass1", "NewPass1"), PasswordChangeOutcome::Accepted);
  rules.cancel();
  EXPECT_EQ(rules.enteredPassword(), "");
}

TEST(PasswordChangeRulesTest, NoOldPasswordGivenRefusesEverything) {
  PasswordChangeRules rules;
  EXPECT_EQ(rules.ok("", "NewPass1", "NewPass1"), PasswordChangeOutcome::OldPasswordWrong);
  // Eight blanks have the right length, but blanks around an entry do not count, so nothing is
  // left to compare.
  EXPECT_EQ(rules.ok("        ", "NewPass1", "NewPass1"), PasswordChangeOutcome::OldPasswordWrong);
}

}  // namespace
