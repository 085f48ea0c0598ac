// The scheduler's peer (ui/Scheduler.h): a scrolled day grid painted from the model's layout. Headings of the days
// and resources on top, the all-day band under them, then the time scale in 15-minute rows with the hours outside
// the working day shaded; each column's events stand in their lanes with their captions elided to the lane. A press
// selects a slot (Shift extends the period) or an event (Ctrl adds it), a double click opens an event or asks for an
// insert on an empty slot; every change goes to the model, which tells the peer to repaint.
#pragma once

#include "platform/qt/QtExport.h"

#include <QtCore/QRect>

class TScheduler;

CORVAN_QT_API void RegisterSchedulerQtPeer();

// Where the renderer draws an event of the shown scheduler (the first part of it, in widget coordinates of the
// view's visible area), or an empty rectangle when it is not drawn; the spot of a column's slot at a minute.
CORVAN_QT_API QRect SchedulerEventRect(TScheduler *Scheduler, int Event);
CORVAN_QT_API QPoint SchedulerSlotPoint(TScheduler *Scheduler, int Column, int Minute);
// The elided caption the renderer drew for the event (empty when it is not drawn).
CORVAN_QT_API QString SchedulerEventText(TScheduler *Scheduler, int Event);
