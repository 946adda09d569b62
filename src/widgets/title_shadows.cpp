// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/title_shadows.h"

namespace widgets {

namespace {

constexpr double kHaloBlur = 6, kHaloAlpha = 0.7;
constexpr double kDropShift = 3, kDropAlpha = 0.85;
constexpr double kTitleShadowShift = 1.5, kTitleShadowAlpha = 0.75;

}  // namespace

void shadowSkyHeading(tinkerloom::Text& heading) {
  auto halo = tinkerloom::addShadow(heading, 0, 0, heading.font(), 30, 22, 12, kHaloAlpha);
  halo->fillEffect.type = engine::FillEffect::Type::Blur;
  halo->fillEffect.blurSize = kHaloBlur;
  halo->name = heading.name + "-halo";
  tinkerloom::addShadow(heading, kDropShift, kDropShift, heading.font(), 30, 22, 12, kDropAlpha)
      ->name = heading.name + "-shadow";
}

void shadowWindowTitle(tinkerloom::Text& title) {
  tinkerloom::addShadow(title, kTitleShadowShift, kTitleShadowShift, title.font(), 255, 250, 235,
                        kTitleShadowAlpha)
      ->name = title.name + "-shadow";
}

}  // namespace widgets
