# The SHA-256 of the short determinism run's states and of the window's pixels after it
# (determinism-short.script), which every tree on every platform requires.
set(MORAVEL_SHORT_RUN_STATES_SHA256 9c976ed409c0df89d290e60c40bbe7631df8a25f9f02e90afff42252a7707795)
set(MORAVEL_SHORT_RUN_PIXELS_SHA256 b1405a9788f5f8df58ce228460eb10fefaaf4440f60765c839b689c6c128493e)
