import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

/**
 * Joins class values in order (texts, lists, records of class -> condition; empty and false
 * values are skipped). Where two utility classes set the same style property, the later wins.
 */
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
