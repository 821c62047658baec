/*
 * Builds the text a label measures and clamps a measured width to an optional maximum width.
 */
#include "controls/sLabel.h"

String LabelDrawText(const String& caption, bool measuringOnly, bool showAccelChar) {
  if (measuringOnly && (caption.empty() || (showAccelChar && caption == "&"))) return caption + " ";
  return caption;
}

int LabelWidthWithin(int width, int maxWidth) { return maxWidth > 0 && width > maxWidth ? maxWidth : width; }
