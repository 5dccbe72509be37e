#pragma once
// The batch program: the program on the headless platform of the batch mode
// and the command line, started through the way in (InboundLaunchBatch in
// app/inbound.h). Its panels take their answers from one queue
// (InboundQueuePanelAnswer), and its menu bar is the interface file's.

class HeadlessPlatform;

// The headless platform the batch program runs on (after
// InboundLaunchBatch), for tests that look at window titles, panel requests
// and the pasteboard.
HeadlessPlatform& BatchHeadlessPlatform();
