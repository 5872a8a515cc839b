// SPDX-License-Identifier: MIT
// The rule by which the port box's numbers name the system's COM ports: variables first, then
// USB adapters, then the other ports, each in number order; a port named once is named once.
#include <gtest/gtest.h>

#include "platform/com_names/com_names.h"
#include "serial/ComPortRule.h"

namespace {

struct RuleCase {
    const char* name;
    std::vector<ListedComPort> listed;
    std::vector<std::pair<int, std::string>> variables;
    std::vector<int> expected;  // COM numbers of box numbers 1 to 4
    friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
};

class BoxPorts : public testing::TestWithParam<RuleCase> {};

TEST_P(BoxPorts, FollowTheRule) {
    const RuleCase& c = GetParam();
    std::vector<std::string> variables(com_names::kMaxComNumber + 1);
    for (const auto& [number, value] : c.variables)
        variables[static_cast<size_t>(number)] = value;
    EXPECT_EQ(ChooseBoxPorts(c.listed, variables, 4), c.expected);
}

// A Windows machine: on-board COM1, adapters COM7 and COM5, a modem port COM3.
const std::vector<ListedComPort> kMachine = {{1, FALSE}, {7, TRUE}, {3, FALSE}, {5, TRUE}};

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxPorts,
    testing::Values(
        RuleCase{"AdaptersFirstThenTheOthersEachInNumberOrder", kMachine, {}, {5, 7, 1, 3}},
        RuleCase{"AVariableNamesItsPortAndThatPortHasNoSecondNumber",
                 kMachine,
                 {{2, "COM1"}},
                 {5, 1, 7, 3}},
        RuleCase{
            "TheDeviceNamespaceFormAndAnyCaseName", kMachine, {{1, "\\\\.\\com3"}}, {3, 5, 7, 1}},
        RuleCase{"AValueThatIsNoComNameIsTheSystemsOwnNumber",
                 kMachine,
                 {{1, "/dev/ttyUSB0"}},
                 {1, 5, 7, 3}},
        RuleCase{"AVariableAboveTheBoxStillClaimsItsPort", kMachine, {{9, "COM5"}}, {7, 1, 3, 4}},
        RuleCase{"NothingLeftAndTheOwnComnTakenOpensNone",
                 {{7, TRUE}, {3, FALSE}},
                 {{1, "COM7"}},
                 {7, 3, 0, 4}},
        RuleCase{"NothingLeftOpensTheNumbersOwnComn", {{7, TRUE}}, {}, {7, 2, 3, 4}},
        RuleCase{"AnEmptyListOpensEachNumbersOwnComn", {}, {}, {1, 2, 3, 4}},
        RuleCase{"APortWithoutANumberIsNoCandidate", {{0, FALSE}, {2, FALSE}}, {}, {2, 0, 3, 4}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

}  // namespace
