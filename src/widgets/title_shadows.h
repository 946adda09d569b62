// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shadows that make a title read on what lies behind it.
#include "tinkerloom/display_extensions.h"

namespace widgets {

// Headings drawn straight on the sky, white: a soft dark halo and a firm drop
// shadow beneath, so that they read on a white cloud as on blue.
void shadowSkyHeading(tinkerloom::Text& heading);
// Window titles, dark ink on parchment: a light shadow beneath lifts them off
// the paper's stains and folds.
void shadowWindowTitle(tinkerloom::Text& title);

}  // namespace widgets
