#pragma once

class QLabel;
class QString;

// Shows a text that changes many times a second (a count) in a label that keeps its size
// while the text fits. A label that may change its size has the whole window laid out again
// at each change of its text; this one has it laid out only when its text outgrows it.
void showSteadily(QLabel *label, const QString &text);
// Fits the label to its text again, smaller as well: where a new walk or run starts counting.
void fitToText(QLabel *label);
