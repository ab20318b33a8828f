// The peer of the rooms benchmark: a bare relay on Node's `ws` package that pairs sockets in the
// order they connect (first and second, third and fourth, …) and forwards every frame to the
// partner. No rules, no clocks, no store: what a web developer would write first. With `echo`
// after the port it also sends every frame back to its sender: as many frames per move as the
// rooms' protocol, which answers the mover too.
import { WebSocketServer } from 'ws';

const server = new WebSocketServer({ host: '127.0.0.1', port: Number(process.argv[2] ?? 0), perMessageDeflate: false });
const echo = process.argv[3] === 'echo';
let waiting = null;
server.on('connection', (socket) => {
  socket._socket.setNoDelay(true);
  if (waiting && waiting.readyState === waiting.OPEN) {
    socket.partner = waiting;
    waiting.partner = socket;
    waiting = null;
  } else {
    waiting = socket;
  }
  socket.on('message', (data, binary) => {
    socket.partner?.send(data, { binary });
    if (echo) socket.send(data, { binary });
  });
});
server.on('listening', () => console.log(`relay ${server.address().port}`));
