"""dorvish-web: Dorvish in a web browser, one guest conversation per WebSocket (see
dorvish-web(1)). `rules` holds what needs no network; `server` the aiohttp server."""
