// The home screen: the update banner, greeting, the game in progress, the two play cards and the recent games.
import { Bot, FileUp, Play, Users } from 'lucide-preact';
import { playstyleOf, playstyles } from '../bots/playstyles';
import { GameCard, isResumable } from '../library/GameCard';
import { choosePgnFile } from './analysis/pgn_file_chooser';
import { timeControls } from '../library/settings';
import {
  createRoom, games, joinCode, joinRoom, navigateTo, openForReview, playerName, resumeBotGame, settings, startBotGame, updateSettings,
} from './shell';
import { UpdateBanner } from './UpdateBanner';

const RECENT_COUNT = 4;

function BotCard() {
  const s = settings.value;
  const controls = timeControls();
  return (
    <div class="card play-card">
      <h2>
        <Bot size={20} /> Contre un bot
      </h2>
      <label class="control column">
        <span class="control-text">
          Force : <strong>{s.botElo} Elo</strong>
        </span>
        <input type="range" class="slider" min={400} max={3000} step={100} value={s.botElo} onInput={(e) => updateSettings({ botElo: Number(e.currentTarget.value) })} />
      </label>
      <label class="control column">
        <span class="control-text">Style de jeu</span>
        <select class="field" value={playstyleOf(s.botPlaystyle).id} onChange={(e) => updateSettings({ botPlaystyle: e.currentTarget.value })}>
          {playstyles().map((style) => (
            <option key={style.id} value={style.id}>
              {style.label}
            </option>
          ))}
        </select>
        <small class="hint">{playstyleOf(s.botPlaystyle).tagline}</small>
      </label>
      <label class="control column">
        <span class="control-text">Cadence</span>
        <select class="field" value={String(s.botTimeIdx)} onChange={(e) => updateSettings({ botTimeIdx: Number(e.currentTarget.value) })}>
          {controls.map((control, index) => (
            <option key={control.label} value={String(index)}>
              {control.label}
            </option>
          ))}
        </select>
      </label>
      <div class="side-buttons">
        <button class="button" onClick={() => startBotGame('white')}>
          <span class="disc white" /> Blancs
        </button>
        <button class="button primary" onClick={() => startBotGame('random')}>
          <Play size={16} /> Jouer
        </button>
        <button class="button" onClick={() => startBotGame('black')}>
          <span class="disc black" /> Noirs
        </button>
      </div>
    </div>
  );
}

function FriendCard() {
  const s = settings.value;
  const controls = timeControls();
  const join = () => {
    if (joinCode.value.trim() !== '') joinRoom(joinCode.value);
  };
  return (
    <div class="card play-card friend">
      <h2>
        <Users size={20} /> Avec un ami
      </h2>
      <p class="dim card-lead">Choisis la cadence, crée une salle et envoie son code à ton ami.</p>
      <div class="time-grid">
        {controls.slice(1).map((control, i) => (
          <button key={control.label} class={`chip-button ${s.mpTimeIdx === i + 1 ? 'selected online' : ''}`} onClick={() => updateSettings({ mpTimeIdx: i + 1 })}>
            {control.label}
          </button>
        ))}
      </div>
      <button class="button online-primary wide" onClick={createRoom}>
        Créer une salle
      </button>
      <div class="join-row">
        <input
          class="field code"
          placeholder="Code reçu (PF-4821)"
          value={joinCode.value}
          onInput={(e) => (joinCode.value = e.currentTarget.value.toUpperCase())}
          onKeyDown={(e) => e.key === 'Enter' && join()}
        />
        <button class="button" onClick={join}>
          Rejoindre
        </button>
      </div>
    </div>
  );
}

export function HomeScreen() {
  const list = games.value;
  const current = list.find(isResumable);
  const recent = list.filter((game) => game !== current).slice(0, RECENT_COUNT);
  return (
    <section class="screen home-screen">
      <UpdateBanner />
      <h1 class="greeting">Bonjour {playerName.value}, on joue ?</h1>
      {current && (
        <div class="home-block">
          <h2 class="block-title">Partie en cours</h2>
          <GameCard game={current} onReview={openForReview} onResume={resumeBotGame} />
        </div>
      )}
      <div class="play-cards">
        <BotCard />
        <FriendCard />
      </div>
      <div class="home-block">
        <div class="block-head">
          <h2 class="block-title">Dernières parties</h2>
          <div class="button-row">
            <button class="button small" onClick={choosePgnFile}>
              <FileUp size={16} /> Ouvrir un .pgn
            </button>
            {list.length > 0 && (
              <button class="button small" onClick={() => navigateTo('games')}>
                Tout voir ({list.length})
              </button>
            )}
          </div>
        </div>
        {list.length === 0 ? (
          <p class="card empty">Tes parties apparaîtront ici. Tu peux aussi lier ton compte Chess.com depuis ton profil.</p>
        ) : (
          <div class="game-list">
            {recent.map((game) => (
              <GameCard key={game.id} game={game} onReview={openForReview} onResume={resumeBotGame} />
            ))}
          </div>
        )}
      </div>
    </section>
  );
}
