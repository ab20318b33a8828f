// The chat with the coach: the messages (the player's in amber, the coach's in grey), the
// suggestions of the place, and a question field.
import { Send } from 'lucide-preact';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { ChatMessage } from '../core/types';
import './coach.css';

export const EMPTY_CHAT = "Pose une question sur la position, ou choisis une suggestion. Les conseils s'appuient sur Stockfish.";
export const THINKING = 'Le coach réfléchit...';
export const QUESTION_FIELD_CHARS = 500;

export interface CoachChatPanelProps {
  messages: ChatMessage[];
  loading: boolean;
  suggestions: string[];
  onAsk: (question: string) => void;
}

export function CoachChatPanel({ messages, loading, suggestions, onAsk }: CoachChatPanelProps) {
  const [text, setText] = useState('');
  const area = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (area.current) area.current.scrollTop = area.current.scrollHeight;
  }, [messages, loading]);
  const send = () => {
    const question = text.trim();
    if (question === '' || loading) return;
    setText('');
    onAsk(question);
  };
  return (
    <div class="coach-chat" data-coach-chat>
      <div class="coach-messages" ref={area}>
        {messages.length === 0 && <p class="dim coach-empty">{EMPTY_CHAT}</p>}
        {messages.map((message, index) => (
          <p key={index} class={`coach-bubble ${message.role}`} data-role={message.role}>
            {message.text}
          </p>
        ))}
        {loading && <p class="dim coach-thinking">{THINKING}</p>}
      </div>
      <div class="coach-suggestions">
        {suggestions.map((suggestion) => (
          <button type="button" class="button small" key={suggestion} disabled={loading} onClick={() => onAsk(suggestion)}>
            {suggestion}
          </button>
        ))}
      </div>
      <div class="coach-input">
        <input
          type="text"
          maxLength={QUESTION_FIELD_CHARS}
          placeholder="Ta question au coach..."
          value={text}
          onInput={(event) => setText((event.currentTarget as HTMLInputElement).value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') send();
          }}
        />
        <button type="button" class="icon-button" title="Envoyer" aria-label="Envoyer" disabled={loading} onClick={send}>
          <Send size={18} />
        </button>
      </div>
    </div>
  );
}
