// The settings controls: switches, sliders with their value text, choices.
import type { ComponentChildren } from 'preact';

export function Switch({ label, checked, onChange, hint }: { label: string; checked: boolean; onChange: (value: boolean) => void; hint?: string }) {
  return (
    <label class="control switch-row">
      <span class="control-text">
        <span>{label}</span>
        {hint && <small class="hint">{hint}</small>}
      </span>
      <input type="checkbox" role="switch" class="switch" checked={checked} onChange={(e) => onChange(e.currentTarget.checked)} />
    </label>
  );
}

interface SliderProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  valueText: string;
  onChange: (value: number) => void;
}

export function Slider({ label, value, min, max, step, valueText, onChange }: SliderProps) {
  return (
    <label class="control slider-row">
      <span class="control-text">
        {label} : <strong>{valueText}</strong>
      </span>
      <input type="range" class="slider" min={min} max={max} step={step} value={value} onInput={(e) => onChange(Number(e.currentTarget.value))} />
    </label>
  );
}

export function Choice({ label, value, onChange, children }: { label: string; value: string; onChange: (value: string) => void; children: ComponentChildren }) {
  return (
    <label class="control choice-row">
      <span class="control-text">{label}</span>
      <select class="field" value={value} onChange={(e) => onChange(e.currentTarget.value)}>
        {children}
      </select>
    </label>
  );
}
