#pragma once

class QFrame;
class QWidget;

// The small sunken panel beside a tool's Get and Abort buttons: red while the tool is
// idle, green while it works.
QFrame *indicatorPanel(const char *objectName, QWidget *parent);
void showIndicator(QFrame *panel, bool working);
