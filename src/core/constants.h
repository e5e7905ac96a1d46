// Shared constants of the game: event names, the advert failure text, drive types.
#pragma once
