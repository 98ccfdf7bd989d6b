// Paths of tree-view nodes: the texts of a node and its parents from the top level down, separated
// by backslashes. A node's path as text, and a node found, selected or opened by such a path.
#pragma once

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"
#include "classlib/win/ComCtrls.h"

#include <cstdint>

// The texts of the node and its parents, from the top level down, each followed by a backslash and
// the last backslashes dropped. Quote characters are left out of the texts, and a text holding a
// backslash counts as several steps. A null node gives the empty text.
AnsiString GetBreakedTreeViewPath(TTreeNode* node);

// Walks the path from start and answers the node reached, or null when a step led off the tree. A
// step is a node's text, compared byte for byte with exactCase and ignoring letter case (the
// system's default locale) without; a node whose text is not the step passes it to its next sibling,
// a node whose text is gives the next step to its first child, when it has children. Steps that move
// instead: "#root" (first step only: the tree's first top-level node), ".." (the parent), an empty
// step (the first child, when there is one), "#dn" (the next sibling), "#up" (the previous sibling).
// Backslashes inside quotes do not split. An empty path answers start. Nothing is selected.
TTreeNode* TrySelectTreePath(const kl& path, TTreeView* tree, TTreeNode* start, bool exactCase);

// Opens the path from the top level: the first top-level node whose text is the first step exactly
// is expanded (not its descendants), and the rest of the path is opened below it by ExpandOneTree;
// when that fails the next top-level node of that text is tried. Answers the node reached, or null.
// Empty steps are dropped. With collapseFirst every node of the tree is collapsed first. A path of
// one step selects nothing.
TTreeNode* TryOpenTreePath(const kl& path, TTreeView* tree, bool collapseFirst);

// Goes down from node by steps[position], steps[position + 1] ...: each step's node is the first
// child whose text is the step exactly; it is expanded (not its descendants), selected, focused and
// scrolled into view, and position moves past the step. Answers the node of the last step, or null
// when a step has no such child (position then names that step).
TTreeNode* ExpandOneTree(FOBJLIST<kl>& steps, int32_t& position, TTreeNode* node);
