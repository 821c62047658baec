/*
 * Checks each kind predicate and the default section name against a table of control codes, one
 * row at a time.
 */
#include "paint/acControlKinds.h"

#include <gtest/gtest.h>

// The edges of every run of the kind sets and of the default sections, and
// codes just outside them.
TEST(ControlKinds, SetsAndDefaultSectionsMatchTheirCodes) {
  // One expected row: a control code, whether each of the three kind predicates should hold for
  // it, and the section name it should get.
  struct TCase {
    int Code;
    bool Edit, Container, Panel;
    const char* Section;
  };
  // Container and panel are checked apart because they can differ: 51, 56 and 74 are both, but 226
  // is panel only.
  const TCase cases[] = {
      {1, 0, 0, 0, "T"},         {2, 1, 0, 0, "EDIT"},       {9, 1, 0, 0, "T"},           {10, 1, 0, 0, "EDIT"},
      {18, 1, 0, 0, "COMBOBOX"}, {19, 0, 1, 0, "BAR"},       {20, 0, 0, 0, "BARTITLE"},   {33, 0, 0, 0, "CHECKBOX"},
      {41, 1, 0, 0, "EDIT"},     {51, 0, 1, 1, "PANEL"},     {53, 0, 1, 0, "TOOLBAR"},    {55, 0, 1, 0, "T"},
      {56, 0, 1, 1, "DRAGBAR"},  {60, 0, 1, 1, "TOOLBAR"},   {61, 0, 1, 0, "T"},          {74, 0, 1, 1, "GROUPBOX"},
      {75, 0, 0, 0, "SPLITTER"}, {84, 1, 0, 0, "EDIT"},      {85, 0, 0, 0, "EDIT"},       {86, 0, 0, 0, "T"},
      {93, 0, 0, 0, "BUTTON"},   {96, 1, 0, 0, "EDIT"},      {110, 0, 1, 1, "T"},         {138, 1, 0, 0, "T"},
      {140, 1, 0, 0, "EDIT"},    {142, 0, 1, 0, "T"},        {152, 0, 1, 0, "CHECKBOX"},  {161, 0, 1, 1, "GAUGE"},
      {162, 0, 0, 0, "T"},       {165, 0, 0, 0, "TRACKBAR"}, {224, 0, 0, 0, "T"},         {226, 0, 0, 1, "GROUPBOX"},
      {230, 0, 0, 0, "EDIT"},    {231, 1, 0, 0, "T"},        {-1, 0, 0, 0, "T"},          {256, 0, 0, 0, "T"},
  };
  for (const TCase& c : cases) {
    // Tags every failure below with its code, so a failing row can be found.
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(IsEditKind(c.Code), c.Edit);
    EXPECT_EQ(IsContainerKind(c.Code), c.Container);
    EXPECT_EQ(IsPanelKind(c.Code), c.Panel);
    // Rows expecting "T" are codes given back the passed fallback, including the out-of-range -1
    // and 256.
    EXPECT_EQ(DefaultSectionOf(c.Code, "T"), c.Section);
  }
}
