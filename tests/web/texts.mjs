// The program's own texts and keys as the page's tests expect them: the parting text, the
// display question's menu, and the keys that give a command.

export const PARTING = `Seriously though, we're a bit strapped this month.
Send us a gift in return for this fine product.
Smokes, tapes, money, kugerands, twigs, fine inscense,
money, guitars, friends, whatever you can spare.
Enjoy it.

     Dovin Corvash
     1407 Larkspur Lane
     Fennimore, WI 53809

P.S. - please, please, please, we are starving college
       students with no shame.  send gift today, it's easy.

P.P.S. - this is untested in color or VGA, please let me know
         how it turns out.
`;
export const MENU = `1 - EGA   640 x 350 x 16
2 - VGA   640 x 350
3 - VGA   640 x 480

What type of display? `;

// Every key that gives a command, by the name our page's key table (dom_keys.cpp) finds it
// under: each name says where the key sits on the keyboard, not the character it types.
export const COMMAND_KEYS = ['Backquote', 'Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'KeyH', 'KeyM',
  'Minus', 'Comma', 'Period', 'KeyQ', 'KeyW', 'KeyV', 'KeyF', 'Digit9', 'Digit0', 'BracketLeft',
  'BracketRight', 'KeyB', 'KeyX', 'KeyD', 'KeyZ', 'KeyS', 'KeyI', 'KeyU', 'KeyJ', 'KeyT', 'KeyY',
  'KeyA', 'KeyG', 'KeyO', 'KeyP', 'KeyR', 'KeyC', 'Space'];
