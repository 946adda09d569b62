// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order of a word's links in words.db is the order of its categories on a
// tile, and the pair pop-up names the first category the two words share. So a
// word's links are stored from its most specific category (the one with the
// fewest words) to its widest: a lemon and a lime show "Citrus fruits", not
// "Fruits".
#include "wordsdb/word_list.h"

namespace wordsdb {

// Regroups the links word by word (in word order), each word's links from its
// smallest category to its largest (ties keep their source order), and numbers
// them anew from 1 in that order.
void orderLinksMostSpecificFirst(WordList& list);

}  // namespace wordsdb
