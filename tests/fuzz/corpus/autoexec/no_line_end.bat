echo off
ver