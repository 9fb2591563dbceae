#pragma once

class QWidget;
class WindowCover;

// Pages that cover the screen (the price group page and its picker): the
// first screen's available area, or full screen when the setting
// `setting_fullscreen` is empty or not 0, or in the scale front-end mode.
void showAsFullPage(QWidget *page);

// The darkening mask a page shows while one of its dialogs is open: a hidden
// child of the page's size that goes with the dialog, however it closes.
WindowCover *createPageMask(QWidget *page);
