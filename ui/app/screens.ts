// The application's screens and board sides, named once for the shell and every screen.
export type ScreenId =
  | 'home'
  | 'analysis'
  | 'games'
  | 'chesscom_scanner'
  | 'profile'
  | 'settings'
  | 'bot_match'
  | 'multiplayer_match';

export type Side = 'white' | 'black';
