// No end-to-end step: the panel test ExplorermirrorTest_win.cpp shows the rebuild on the close message.
