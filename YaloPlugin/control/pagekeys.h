#pragma once

class QAbstractButton;

// The previous and next page keys of a scrolled list of tiles (the scale front
// end's and the side panel keyboard's): each is enabled only where it can
// move, so both are grey when everything fits on one page.
class PageKeys
{
public:
    static void update(QAbstractButton *previous, QAbstractButton *next, bool atTop, bool atEnd);
};
